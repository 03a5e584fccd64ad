// The engine's reply time per level as the interface sees it: from the moment the "go" line is handed
// to the host bridge to the moment its "bestmove" event arrives in the page, in the real host with the
// real engine. For each level the engine plays a game against itself with that level's search lines
// (MultiPV, position with the moves so far, go depth …) and options (the default threads, the level's
// hash), a new game after a mate; prints the median and the worst over the moves measured.

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { haveTestHost, runTestHost, startXvfb } from '../shell/xvfb';
import { PLAY_LEVELS, engineMoveMultiPvForDepth } from '../../engine/play/levels';

const PAGE = `
const report = (msg) => window.webkit.messageHandlers.brenquistTest.postMessage(JSON.stringify(msg));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
(async () => {
  const ipc = window.__BRENQUIST_IPC__;
  const send = (line) => ipc.invoke('pikafish_send', { line });
  let waiting = null;
  let readyWaiting = null;
  await ipc.listen('pikafish:output', (payload) => {
    for (const line of String(payload).split(/\\r?\\n/)) {
      if (line.startsWith('bestmove') && waiting) { const w = waiting; waiting = null; w(line); }
      if (line === 'readyok' && readyWaiting) { const w = readyWaiting; readyWaiting = null; w(); }
    }
  });
  const ready = () => new Promise((resolve) => { readyWaiting = resolve; send('isready'); });
  try {
    await ipc.invoke('pikafish_start', {});
    await send('uci');
    const n = Math.trunc(navigator.hardwareConcurrency || 0);
    const threads = n > 0 ? Math.min(8, Math.max(1, Math.floor(n / 2))) : 2;
    await send('setoption name Threads value ' + threads);
    const results = {};
    for (const level of LEVELS) {
      await send('setoption name Hash value ' + (level.hashMb ?? 128));
      await send('ucinewgame');
      await ready();
      const fen = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
      let moves = [];
      const times = [];
      while (times.length < MOVES) {
        await send('setoption name MultiPV value ' + level.multiPv);
        await send('position fen ' + fen + (moves.length ? ' moves ' + moves.join(' ') : ''));
        const answer = new Promise((resolve) => { waiting = resolve; });
        const t0 = performance.now();
        await send('go depth ' + level.depth);
        const line = await answer;
        times.push(performance.now() - t0);
        const move = line.split(/\\s+/)[1];
        if (!move || move === '(none)' || moves.length >= 160) { moves = []; await send('ucinewgame'); await ready(); }
        else moves.push(move);
      }
      results[level.depth] = times;
    }
    report({ type: 'result', name: 'times', result: results });
    await ipc.invoke('pikafish_stop', {});
  } catch (e) {
    report({ type: 'result', name: 'error', result: String(e && e.message || e) });
  }
  report({ type: 'quit' });
})();
`;

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

export async function main(args: string[]): Promise<void> {
  const moves = Number(args[0] ?? 50);
  const depths = (args[1] ?? PLAY_LEVELS.map((l) => l.depth).join(',')).split(',').map(Number);
  if (!haveTestHost) throw new Error('the test build of the host (and Xvfb) is needed');
  const levels = PLAY_LEVELS.filter((l) => depths.includes(l.depth)).map((l) => ({
    suffix: l.suffix,
    depth: l.depth,
    hashMb: l.hashMb,
    multiPv: engineMoveMultiPvForDepth(l.depth),
  }));
  const root = mkdtempSync(join(tmpdir(), 'brenquist-engine-bench-'));
  const xvfb = await startXvfb();
  if (!xvfb) throw new Error('Xvfb did not start');
  try {
    const script = join(root, 'bench.js');
    writeFileSync(script, `const LEVELS = ${JSON.stringify(levels)};\nconst MOVES = ${moves};\n${PAGE}`);
    const run = await runTestHost({ display: xvfb.display, dataHome: join(root, 'data'), script, out: join(root, 'out.jsonl'), limitMs: 1_800_000 });
    if (run.results.error || !run.results.times) throw new Error(`bench failed: ${JSON.stringify(run.results)} ${run.stderr}`);
    const times = run.results.times as Record<string, number[]>;
    console.log(`engine reply time per level, request to bestmove, ${moves} moves each (ms)`);
    console.log('level    depth  MultiPV  hash  median  worst');
    for (const l of levels) {
      const t = times[l.depth];
      console.log(
        `${l.suffix.padEnd(8)} ${String(l.depth).padStart(5)}  ${String(l.multiPv).padStart(7)}  ${String(l.hashMb ?? 128).padStart(4)}  ${median(t).toFixed(1).padStart(6)}  ${Math.max(...t).toFixed(1).padStart(5)}`,
      );
    }
  } finally {
    await xvfb.stop();
    rmSync(root, { recursive: true, force: true });
  }
}
