// Time to review a long game in the real host with the real engine on one thread: the engine first plays
// a game against itself (depth 6, outside the host, up to 120 plies); the host then opens
// /game-review with it and the page reports the time from opening the route to "done", and from the
// first search ("analyzing") to "done". Prints the figures.

import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { TEST_HOST, haveTestHost, runTestHost, startXvfb } from '../shell/xvfb';

const COMMON = fileURLToPath(new URL('../shell/host-pages/common.js', import.meta.url));
const FEN0 = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
const envelope = (state: unknown, version: number) => JSON.stringify({ state, version });

/** A game of the engine against itself at a fixed depth. */
async function selfPlay(plies: number, depth: number): Promise<string[]> {
  const bin = join(dirname(TEST_HOST), 'pikafish');
  const engine = spawn(bin, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  let buffer = '';
  let waiting: ((line: string) => void) | null = null;
  let want = '';
  engine.stdout.on('data', (chunk) => {
    buffer += String(chunk);
    let i;
    while ((i = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, i).trim();
      buffer = buffer.slice(i + 1);
      if (waiting && line.startsWith(want)) {
        const w = waiting;
        waiting = null;
        w(line);
      }
    }
  });
  const ask = (lines: string[], until: string) =>
    new Promise<string>((resolve) => {
      want = until;
      waiting = resolve;
      engine.stdin.write(lines.join('\n') + '\n');
    });
  await ask(['uci', `setoption name EvalFile value ${join(dirname(TEST_HOST), 'resources', 'pikafish.nnue')}`, 'setoption name Threads value 1', 'isready'], 'readyok');
  const moves: string[] = [];
  while (moves.length < plies) {
    const line = await ask([`position fen ${FEN0}${moves.length ? ' moves ' + moves.join(' ') : ''}`, `go depth ${depth}`], 'bestmove');
    const move = line.split(/\s+/)[1];
    if (!move || move === '(none)') break;
    moves.push(move);
  }
  engine.stdin.write('quit\n');
  return moves;
}

const PAGE = `
const attr = (name) => document.querySelector('[data-testid="review-state"]')?.getAttribute('data-' + name) ?? '';
scenario({
  start: async () => {
    await waitFor('[data-testid="screen-home"]');
    // The same searches straight through the bridge, without the review screen, for comparison.
    const ipc = window.__BRENQUIST_IPC__;
    let waiting = null;
    const unlisten = await ipc.listen('pikafish:output', (payload) => {
      for (const line of String(payload).split(String.fromCharCode(10)).map((l) => l.trim())) {
        if ((line.startsWith('bestmove') || line === 'readyok') && waiting) { const w = waiting; waiting = null; w(); }
      }
    });
    const answer = (lines) => new Promise((resolve) => { waiting = resolve; for (const l of lines) ipc.invoke('pikafish_send', { line: l }); });
    await ipc.invoke('pikafish_start', {});
    await answer(['uci', 'setoption name Threads value 1', 'setoption name Hash value 128', 'isready']);
    const t0 = performance.now();
    for (let i = 0; i <= MOVES.length; i++) {
      await answer(['setoption name MultiPV value 1', 'position fen ' + FEN0 + (i ? ' moves ' + MOVES.slice(0, i).join(' ') : ''), 'go depth 12']);
    }
    result('bridge', { ms: performance.now() - t0 });
    await ipc.invoke('pikafish_stop', {});
    if (typeof unlisten === 'function') unlisten();
    sessionStorage.setItem('e2e-scenario', JSON.stringify({ step: 'review', firstGates: gates.slice(), loads: 1 }));
    location.assign('/game-review?fen=' + encodeURIComponent(FEN0) + '&moves=' + encodeURIComponent(MOVES.join(' ')));
    await sleep(60000);
    return null;
  },
  review: async () => {
    const opened = performance.now();
    let analyzing = null;
    for (let waited = 0; waited < 600000; waited += 10) {
      const status = attr('status');
      if (analyzing === null && status === 'analyzing') analyzing = performance.now();
      if (status === 'done' || status === 'error') break;
      await sleep(10);
    }
    const end = performance.now();
    result('review', { status: attr('status'), total: Number(attr('total')), analyzed: Number(attr('analyzed')), fromOpenMs: end - opened, analysisMs: analyzing === null ? null : end - analyzing });
    return null;
  },
});
`;

export async function main(args: string[]): Promise<void> {
  const plies = Number(args[0] ?? 120);
  if (!haveTestHost) throw new Error('the test build of the host (and Xvfb) is needed');
  const moves = await selfPlay(plies, 6);
  const root = mkdtempSync(join(tmpdir(), 'brenquist-review-bench-'));
  const xvfb = await startXvfb();
  if (!xvfb) throw new Error('Xvfb did not start');
  try {
    const data = join(root, 'data');
    const kv = join(data, 'app.brenquist.desktop', 'kv');
    mkdirSync(kv, { recursive: true });
    writeFileSync(join(kv, 'locale-preference.json'), envelope({ preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true }, 2));
    writeFileSync(join(kv, 'engine-settings.json'), envelope({ settings: { threads: 1, hashMb: null, multiPv: null, depth: null, moveTimeMs: null } }, 0));
    const script = join(root, 'bench.js');
    writeFileSync(script, `const FEN0 = ${JSON.stringify(FEN0)};\nconst MOVES = ${JSON.stringify(moves)};\n${readFileSync(COMMON, 'utf8')}\n${PAGE}`);
    const run = await runTestHost({ display: xvfb.display, dataHome: data, script, out: join(root, 'out.jsonl'), limitMs: 900_000 });
    const review = run.results.review as { status: string; total: number; analyzed: number; fromOpenMs: number; analysisMs: number | null } | undefined;
    if (run.results.error || !review) throw new Error(`bench failed: ${JSON.stringify(run.results)} ${run.stderr}`);
    console.log(`review of a ${moves.length}-ply game (engine self-play at depth 6), depth 12 per position, 1 thread`);
    const bridge = run.results.bridge as { ms: number } | undefined;
    if (bridge) console.log(`the same searches straight through the bridge: ${(bridge.ms / 1000).toFixed(2)} s`);
    console.log(`status ${review.status}, ${review.analyzed}/${review.total} positions scored`);
    console.log(`route opened to done: ${(review.fromOpenMs / 1000).toFixed(2)} s`);
    if (review.analysisMs !== null) {
      console.log(`first search to done: ${(review.analysisMs / 1000).toFixed(2)} s (${(review.analysisMs / review.total).toFixed(1)} ms per position)`);
    }
  } finally {
    await xvfb.stop();
    rmSync(root, { recursive: true, force: true });
  }
}
