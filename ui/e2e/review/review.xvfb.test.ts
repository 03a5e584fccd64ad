// @vitest-environment node
// Game review against the real engine in the real desktop host under Xvfb: a 10-ply game from the play
// history and a saved position with a move tree, each analysed to "done" with move qualities, better
// lines and the chart.
//
// Needs the test build of the host with the interface and the engine beside it (see ../shell/xvfb.ts).

import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { haveTestHost, runTestHost, startXvfb, type Xvfb } from '../shell/xvfb';

const COMMON = fileURLToPath(new URL('../shell/host-pages/common.js', import.meta.url));
const PAGE = fileURLToPath(new URL('./host-pages/review-game.js', import.meta.url));
const FEN0 = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
const envelope = (state: unknown, version: number) => JSON.stringify({ state, version });

const PLAYED = {
  id: '1700000000000-10',
  ts: 1700000000000,
  startFen: FEN0,
  uciMoves: 'h2e2 h9g7 h0g2 i9h9 i0h0 b9c7 g3g4 c6c5 b0c2 b7a7'.split(' '),
  outcome: 'loss',
  humanSide: 'red',
  depth: 8,
  customDepth: false,
  rated: true,
  eloBefore: 1200,
  eloAfter: 1190,
};
const SAVED = {
  id: 'pos-1',
  fen: FEN0,
  title: 'Saved line',
  groupId: null,
  uciMoves: ['h2e2', 'h9g7'],
  moveTree: [{ uci: 'h2e2', children: [{ uci: 'h9g7', children: [] }, { uci: 'b9c7', children: [], comment: 'Other horse' }] }],
  createdAt: 1,
  updatedAt: 1,
};

let xvfb: Xvfb | undefined;
let root = '';

beforeAll(async () => {
  if (!haveTestHost) return;
  root = mkdtempSync(join(tmpdir(), 'brenquist-review-host-'));
  xvfb = await startXvfb();
}, 30_000);

afterAll(async () => {
  await xvfb?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

describe.skipIf(!haveTestHost)('game review in the desktop host', () => {
  it('reviews a played game and a saved line with the real engine', async () => {
    expect(xvfb, 'Xvfb did not start').toBeDefined();
    const data = join(root, 'data');
    const kv = join(data, 'app.brenquist.desktop', 'kv');
    mkdirSync(kv, { recursive: true });
    writeFileSync(join(kv, 'locale-preference.json'), envelope({ preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true }, 2));
    writeFileSync(join(kv, 'play-history.json'), envelope({ games: [PLAYED], playerElo: 1190 }, 0));
    writeFileSync(join(kv, 'saved-positions.json'), envelope({ groups: [], positions: [SAVED] }, 4));
    const script = join(root, 'review-game.js');
    writeFileSync(script, `const FEN0 = ${JSON.stringify(FEN0)};\n${readFileSync(COMMON, 'utf8')}\n${readFileSync(PAGE, 'utf8')}`);
    const run = await runTestHost({ display: xvfb!.display, dataHome: data, script, out: join(root, 'out.jsonl'), limitMs: 240_000 });
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();

    const played = run.results.played as { status: string; total: number; analyzed: number; qualities: string; better: number; chartPaths: number; seconds: number };
    console.log('10-ply review in the host:', JSON.stringify(played));
    expect(played).toMatchObject({ status: 'done', total: 11, analyzed: 11 });
    const qualities = played.qualities.split(',');
    expect(qualities).toHaveLength(10);
    for (const q of qualities) expect(['best', 'good', 'inaccuracy', 'mistake', 'blunder']).toContain(q);
    expect(played.chartPaths).toBeGreaterThanOrEqual(2);

    const saved = run.results.saved as typeof played;
    expect(saved).toMatchObject({ status: 'done', total: 3, analyzed: 3 });
    expect(run.results.branches).toBe(2);
  }, 300_000);
});
