// @vitest-environment node
// The library screens in the real desktop host under Xvfb: home → catalogue → the Tolvaren book → its
// second game, read from the local data server → back, where the book list marks the game just read,
// and the home tab offers to continue it.
//
// As the viewer's host check: the interface built into the host takes its data origin from the
// deployment profile (https://localhost:8443), so the server listens on that port; the check is skipped
// while another program holds it. Needs the test build of the host with the content tool and the data
// server of the same build folder (BUILD_DIR, default build) and the development CA under local/dev-ca.

import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { hostCheck } from '../shell/hostCheck';

const PAGE = fileURLToPath(new URL('./host-pages/library.js', import.meta.url));
const host = hostCheck({ name: 'library-host', content: { port: 'profile' } });

describe.skipIf(!host.ready)('the library in the desktop host', () => {
  it('home → a book → a game → back keeps the mark of the game just read', async (ctx) => {
    if (host.portBusy) ctx.skip();
    const run = await host.run({ page: PAGE, locale: 'en' });
    expect(run.status, run.stderr).toBe(0);
    const r = run.results;
    expect(r.error, JSON.stringify(r)).toBeUndefined();
    expect(r.continueAtStart).toBe(0);
    expect(r.bookPath).toBe('/book/vkr');
    expect(r.itemPath).toBe('/book/vkr/2');
    expect(r.bookPathAgain).toBe('/book/vkr');
    expect(r.visitedRow).toBe('vkr:2');
    expect(r.markedRows).toBe(1);
    expect(r.visitedInView).toBe(true);
    expect(r.continueHref).toBe('/book/vkr/2');
    const stored = r.stored as { state: { lastByCatalog: Record<string, unknown>; recentVisit: { itemBookKey: string; itemId: number } } };
    expect(stored.state.lastByCatalog.vkr).toEqual({ itemBookKey: 'vkr', itemId: 2 });
    expect(stored.state.recentVisit).toMatchObject({ itemBookKey: 'vkr', itemId: 2 });
  }, 180_000);
});
