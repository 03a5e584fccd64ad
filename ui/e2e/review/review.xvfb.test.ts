// @vitest-environment node
// Game review against the real engine in the real desktop host under Xvfb: a 10-ply game from the play
// history and a saved position with a move tree, each analysed to "done" with move qualities, better
// lines and the chart; the board whole and in one place while analysing and when done. The window is
// photographed at each stage (into a temporary folder).
//
// Needs the test build of the host with the interface and the engine beside it (see ../shell/xvfb.ts).

import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { hostCheck, photographOnRequest } from '../shell/hostCheck';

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

const host = hostCheck({ name: 'review-host' });

describe.skipIf(!host.ready)('game review in the desktop host', () => {
  it('reviews a played game and a saved line with the real engine', async () => {
    const out = join(host.root, 'review.jsonl');
    const stopShots = photographOnRequest(out, host.display, join(tmpdir(), 'brenquist-review-host'), 'review');
    const run = await host
      .run({
        page: PAGE,
        prelude: `const FEN0 = ${JSON.stringify(FEN0)};`,
        locale: 'en',
        kv: {
          'play-history': envelope({ games: [PLAYED], playerElo: 1190 }, 0),
          'saved-positions': envelope({ groups: [], positions: [SAVED] }, 4),
        },
        out,
        limitMs: 240_000,
      })
      .finally(stopShots);
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();

    const played = run.results.played as { status: string; total: number; analyzed: number; qualities: string; better: number; chartPaths: number; seconds: number };
    console.log('10-ply review in the host:', JSON.stringify(played));
    expect(played).toMatchObject({ status: 'done', total: 11, analyzed: 11 });
    const qualities = played.qualities.split(',');
    expect(qualities).toHaveLength(10);
    for (const q of qualities) expect(['best', 'good', 'inaccuracy', 'mistake', 'blunder']).toContain(q);
    expect(played.chartPaths).toBeGreaterThanOrEqual(2);

    // the window's default size: the whole board shows while analysing and stays where it was when done
    const analysing = run.results.playedBoardAnalysing as { y: number; height: number; window: number };
    expect(analysing, 'the analysis was not seen running').toBeDefined();
    expect(analysing.y + analysing.height).toBeLessThanOrEqual(analysing.window);
    expect(run.results.playedBoardDone).toEqual(analysing);

    const saved = run.results.saved as typeof played;
    expect(saved).toMatchObject({ status: 'done', total: 3, analyzed: 3 });
    expect(run.results.branches).toBe(2);
  }, 300_000);
});
