// Injected into the real host's page by library.xvfb.test.ts after the shared helpers (common.js): from
// the home tab through the catalogue to a book, into one of its games and back, checking that the book
// list marks the game just read and that the home tab offers to continue it.
(async () => {
  const visited = () => document.querySelector('[data-visited="true"]')?.getAttribute('data-row-key') ?? null;
  try {
    await waitFor('[data-gate="app"]', 60000);
    await waitFor('[data-testid="screen-home"]');
    result('continueAtStart', document.querySelectorAll('[data-testid="home-continue"]').length);
    await click('[data-testid="tab-library"]');
    await click('[data-testid="library-sections-4"]');
    await click('[data-testid="library-entry-vkr"]');
    await waitFor('[data-testid="catalog-group"]');
    result('bookPath', location.pathname);
    await click('[data-testid="catalog-group"][data-group-key="1"]');
    await click('[data-row-key="vkr:2"]');
    await waitFor('[data-testid="cuc-viewer"]', 60000);
    result('itemPath', location.pathname);
    await sleep(300);
    await click('[data-testid="stack-back"]');
    await waitFor('[data-visited="true"]');
    result('bookPathAgain', location.pathname);
    result('visitedRow', visited());
    result('markedRows', document.querySelectorAll('[data-visited="true"]').length);
    // the one scroll to the visited row
    const inView = () => {
      const list = document.querySelector('[data-testid="catalog-list"]').getBoundingClientRect();
      const row = document.querySelector('[data-visited="true"]').getBoundingClientRect();
      return row.top >= list.top && row.bottom <= list.bottom;
    };
    result('visitedInView', await readUntil(inView, (v) => v, 10000));
    await click('[data-testid="stack-back"]');
    await click('[data-testid="tab-home"]');
    const cont = await waitFor('[data-testid="home-continue-row"]');
    result('continueHref', cont.getAttribute('href'));
    result('stored', JSON.parse((await kvGet('catalog-last-visit')) ?? 'null'));
  } catch (e) {
    result('error', e && e.message ? e.message : String(e));
  }
  report({ type: 'quit' });
})();
