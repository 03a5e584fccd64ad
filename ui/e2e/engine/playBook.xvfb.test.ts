// @vitest-environment node
// Play from a book item in the real desktop host under Xvfb, with the real engine: the deal comes from
// the local data server (the authored content under this build's content key and development CA), a
// move is answered by the engine, and the pager moves on to the next deal with a fresh game and records
// the visit.
//
// The interface built into the host takes its data origin from the deployment profile, so the server
// listens on that port; the check is skipped while another program holds it.

import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { hostCheck } from '../shell/hostCheck';

const PAGE = fileURLToPath(new URL('./host-pages/play-book.js', import.meta.url));
const host = hostCheck({ name: 'play-book-host', content: { port: 'profile' } });

/** Red against the easiest level, as stored after a first "Start". */
const PREFERENCES = JSON.stringify({
  state: { preferences: { engineSides: { red: false, black: true }, depth: 1, coach: false } },
  version: 10,
});

describe.skipIf(!host.ready)('play from a book item in the desktop host', () => {
  it('plays a move of a deal against the engine and pages to the next deal', async (ctx) => {
    if (host.portBusy) ctx.skip();
    const run = await host.run({ page: PAGE, locale: 'en', kv: { 'play-preferences': PREFERENCES }, limitMs: 150_000 });
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();

    expect(run.results.first).toMatchObject({ title: expect.stringContaining('Play vs engine'), pager: true });
    expect(run.results.played).toEqual({ moves: 2, side: 'red' });
    const paged = run.results.paged as { title: string; search: string; moves: number; side: string; prevEnabled: boolean };
    const query = new URLSearchParams(paged.search);
    expect([query.get('book'), query.get('id')]).toEqual(['vkr', '2']);
    // the next deal's title in English, in the route and the header
    expect(query.get('title')).toMatch(/^Same-side cannons 2/);
    expect(paged.title).toContain(query.get('title'));
    expect(paged).toMatchObject({ moves: 0, side: 'red', prevEnabled: true });
    expect(JSON.parse(String(run.results.visit)).state.lastByCatalog.vkr).toEqual({ itemBookKey: 'vkr', itemId: 2 });
  }, 240_000);
});
