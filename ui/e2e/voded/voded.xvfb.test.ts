// @vitest-environment node
// An opening game in the real desktop host under Xvfb: the interface built into the test host opens
// /voded/thuan-phao/1/1, which the host downloads from the local data server (the authored content under
// this build's content key and development CA), steps through it in the study viewer without study
// controls, and moves on to game 2, which the server does not have: "not yet prepared".
//
// The data server listens on the deployment profile's port (https://localhost:8443); the check is skipped
// while another program holds it. Needs the test build of the host with the content tool and the data
// server of the same build folder (BUILD_DIR, default build) and the development CA under local/dev-ca.

import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { REPO } from '../content/dataServer';
import { hostCheck } from '../shell/hostCheck';

const PAGE = fileURLToPath(new URL('./host-pages/game.js', import.meta.url));
const host = hostCheck({ name: 'voded-host', content: { port: 'profile' } });

describe.skipIf(!host.ready)('an opening game in the desktop host', () => {
  it('shows a game from the local data server and says the next one is not prepared yet', async (ctx) => {
    if (host.portBusy) ctx.skip();
    // the session's games are filled from id 1 upward: the one after the last file is not on the server
    const lastServed = readdirSync(join(REPO, 'content/data/voded/thuan-phao/s01')).filter((f) => /^bai-\d{3}\.json$/.test(f)).length;
    const run = await host.run({ page: PAGE, locale: 'en', prelude: `const LAST_SERVED_ID = ${lastServed};` });
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();
    expect(String(run.results.title)).toContain('Game 1');
    expect(String(run.results.title)).toContain('Chapter 1');
    // the game's comment is written in Chinese; the English interface shows it through the family's comment set
    const family = join(REPO, 'content/data/voded/thuan-phao');
    const authored = JSON.parse(readFileSync(join(family, 's01/bai-001.json'), 'utf8'));
    const english = JSON.parse(readFileSync(join(family, 'comments.en.json'), 'utf8'));
    expect(run.results.comment).toBe(english[authored.mainline.moves[2].comment]);
    expect(run.results.studyControls).toBe(0);
    expect(run.results.visit).toMatchObject({ state: { lastOpeningSlug: 'thuan-phao', lastBySession: { 'thuan-phao:1': { itemId: 1 } } } });
    expect(run.results.nextPath).toBe(`/voded/thuan-phao/1/${lastServed + 1}`);
    expect(run.results.nextMessage).toBe('This game is still being prepared. Please try again later.');
  }, 180_000);
});
