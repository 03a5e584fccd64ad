// The engine bridge in the real host with the real engine: network file, start, UCI lines both ways, stop.
// BQ_NNUE_SIZE is set before this file; common.js comes first.
(async () => {
  const output = [];
  const errors = [];
  const waitFor = async (pred, ms) => {
    for (let waited = 0; waited < ms && !pred(); waited += 20) await sleep(20);
    return pred();
  };
  const bestmoves = () => output.filter((l) => l.startsWith('bestmove '));
  await ipc().listen('pikafish:output', (line) => output.push(line));
  await ipc().listen('pikafish:error', (line) => errors.push(line));
  const startFen = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
  await runChecks([
    ['ensure', () => outcome(ipc().invoke('pikafish_ensure_nnue', {
      url: 'https://localhost:1/pikafish/desktop/pikafish.nnue', expectedSize: BQ_NNUE_SIZE }))],
    ['send_before_start', () => outcome(ipc().invoke('pikafish_send', { line: 'isready' }))],
    ['start', () => outcome(ipc().invoke('pikafish_start', {}))],
    ['start_again', () => outcome(ipc().invoke('pikafish_start', {}))],
    ['ready', async () => {
      const sent = await outcome(ipc().invoke('pikafish_send', { line: 'isready' }));
      const got = await waitFor(() => output.includes('readyok'), 20000);
      return { sent, got };
    }],
    ['refused_line', () => outcome(ipc().invoke('pikafish_send', { line: 'isready\nquit' }))],
    ['search', async () => {
      await ipc().invoke('pikafish_send', { line: `position fen ${startFen}` });
      await ipc().invoke('pikafish_send', { line: 'go depth 4' });
      const got = await waitFor(() => bestmoves().length > 0, 60000);
      await ipc().invoke('pikafish_send', { line: 'isready' });
      await waitFor(() => output.filter((l) => l === 'readyok').length >= 2, 20000);
      return { got, bestmoves: bestmoves(), infos: output.filter((l) => l.startsWith('info depth')).length };
    }],
    ['stop', () => outcome(ipc().invoke('pikafish_stop', {}))],
    ['send_after_stop', () => outcome(ipc().invoke('pikafish_send', { line: 'isready' }))],
    ['events', () => ({ output, errors })],
  ]);
  report({ type: 'quit' });
})();
