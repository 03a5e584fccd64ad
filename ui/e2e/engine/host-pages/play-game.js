// A whole game at the easiest level in the real host with the real engine: the setup on the first visit,
// then a scripted player that plays Red with the coach on and plays the coach's best move each turn
// (a depth-12 search), until the game ends; then the history entry with the rating. The window is
// photographed after the third move. common.js comes first.
const state = () => document.querySelector('[data-testid="play-state"]');
const attr = (name) => state()?.getAttribute(`data-${name}`) ?? '';

scenario({
  start: async () => {
    await waitFor('[data-testid="screen-home"]');
    return loadPage('/play', 'setup');
  },
  setup: async () => {
    await click('[data-testid="level-0"]');
    await click('[data-testid="coach-switch"]');
    await click('[data-testid="setup-confirm"]');
    await waitFor('[data-testid="play-state"]');
    if (!(await until(() => attr('status') === 'ready', 30000))) throw new Error(`engine not ready: ${attr('status')}`);
    const started = Date.now();
    let userMoves = 0;
    const thinkMs = [];
    const over = () => attr('winner') !== '' || attr('drawn') !== '';
    while (!over()) {
      // the user's turn (Red) once the coach's own search of the position has ended
      const turnStart = Date.now();
      const turn = await until(
        () => over() || (attr('side') === 'red' && attr('status') === 'ready' && attr('searching') === '' && attr('coach-best') !== ''),
        30000,
      );
      if (!turn) throw new Error(`no turn: status ${attr('status')} side ${attr('side')} searching ${attr('searching')}`);
      if (over()) break;
      thinkMs.push(Date.now() - turnStart);
      const move = attr('coach-best');
      const before = Number(attr('moves'));
      pressBoardSquare('play-board', move.slice(0, 2));
      await sleep(30);
      pressBoardSquare('play-board', move.slice(2, 4));
      if (!(await until(() => Number(attr('moves')) > before, 5000))) throw new Error(`${move} not played`);
      userMoves += 1;
      if (userMoves === 3) {
        result('shot', 'play-game');
        await sleep(2000);
      }
      if (userMoves > 150) throw new Error('game too long');
    }
    // the finished game is written to the history
    const history = await readUntil(() => kvGet('play-history'), (v) => (JSON.parse(v ?? 'null')?.state?.games?.length ?? 0) > 0);
    result('game', {
      winner: attr('winner'),
      drawn: attr('drawn'),
      plies: Number(attr('moves')),
      userMoves,
      seconds: Math.round((Date.now() - started) / 1000),
      turnMsMedian: thinkMs.sort((a, b) => a - b)[Math.floor(thinkMs.length / 2)],
    });
    result('history', history);
    result('preferences', await kvGet('play-preferences'));
    return null;
  },
});
