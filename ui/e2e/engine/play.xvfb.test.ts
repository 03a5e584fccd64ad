// @vitest-environment node
// A game against the real engine in the real desktop host under Xvfb: the first visit's setup at the
// easiest level, a scripted player (Red, playing the coach's best move) to the end of the game, and the finished
// game in the play history with its rating change. The window is photographed during the game (into a
// temporary folder).
//
// Needs the test build of the host with the interface and the engine beside it (see ../shell/xvfb.ts).

import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { hostCheck, photographOnRequest } from '../shell/hostCheck';

const PAGE = fileURLToPath(new URL('./host-pages/play-game.js', import.meta.url));
const host = hostCheck({ name: 'play-host' });

describe.skipIf(!host.ready)('play against the engine in the desktop host', () => {
  it('plays a game at the easiest level to its end and records it with the rating change', async () => {
    const out = join(host.root, 'play.jsonl');
    const stopShots = photographOnRequest(out, host.display, join(tmpdir(), 'brenquist-play-host'), 'play');
    const run = await host.run({ page: PAGE, locale: 'en', out, limitMs: 240_000 }).finally(stopShots);
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();

    const game = run.results.game as { winner: string; drawn: string; plies: number; seconds: number };
    console.log('game against the easiest level:', JSON.stringify(game));
    expect(game.winner !== '' || game.drawn !== '').toBe(true);

    const history = JSON.parse(String(run.results.history));
    expect(history.state.games).toHaveLength(1);
    const entry = history.state.games[0];
    expect(entry).toMatchObject({ humanSide: 'red', depth: 1, customDepth: false, rated: true, eloBefore: 1200 });
    expect(entry.uciMoves).toHaveLength(game.plies);
    expect(entry.outcome).toBe(game.drawn ? 'draw' : game.winner === 'red' ? 'win' : 'loss');
    // against the Novice rating of 1000: +8 for a win, -24 for a loss, -8 for a draw
    expect(entry.eloAfter - entry.eloBefore).toBe({ win: 8, loss: -24, draw: -8 }[entry.outcome as string]);
    expect(history.state.playerElo).toBe(entry.eloAfter);
    expect(JSON.parse(String(run.results.preferences)).state.preferences).toEqual({
      engineSides: { red: false, black: true },
      depth: 1,
      coach: true,
    });
  }, 300_000);
});
