// Play from a book item in the real host: /play?book=vkr&id=1 loads the deal from the local data server,
// Red (the user) plays a move, the real engine answers it, and the pager moves on to the next deal, where
// a fresh game starts. common.js comes first; the check stores the play preferences (Red against the
// easiest level), so the game opens without the setup.
const state = () => document.querySelector('[data-testid="play-state"]');
const attr = (name) => state()?.getAttribute(`data-${name}`) ?? '';
const title = () => document.querySelector('[data-testid="stack-header"]')?.textContent ?? '';

(async () => {
  try {
    await waitFor('[data-gate="app"]', 60000);
    goTo('/play?book=vkr&id=1');
    await waitFor('[data-testid="play-state"]', 60000);
    if (!(await until(() => attr('status') === 'ready', 30000))) throw new Error(`engine not ready: ${attr('status')}`);
    result('first', { title: title(), search: location.search, pager: !!document.querySelector('[data-testid="item-pager"]') });

    // the central cannon; the engine's reply follows
    pressBoardSquare('play-board', 'h2');
    await sleep(30);
    pressBoardSquare('play-board', 'e2');
    if (!(await until(() => Number(attr('moves')) === 2 && attr('status') === 'ready', 30000))) {
      throw new Error(`no reply: moves ${attr('moves')} status ${attr('status')}`);
    }
    result('played', { moves: Number(attr('moves')), side: attr('side') });

    await click('[data-testid="pager-next"]');
    if (!(await until(() => new URLSearchParams(location.search).get('id') === '2' && attr('moves') === '0', 30000))) {
      throw new Error(`not paged: ${location.search} moves ${attr('moves')}`);
    }
    if (!(await until(() => attr('status') === 'ready', 30000))) throw new Error(`engine not ready after paging: ${attr('status')}`);
    result('paged', {
      title: title(),
      search: location.search,
      moves: Number(attr('moves')),
      side: attr('side'),
      prevEnabled: !document.querySelector('[data-testid="pager-prev"]')?.disabled,
    });
    // the visit of the deal paged to is stored once it is shown
    result('visit', await readUntil(() => kvGet('catalog-last-visit'), (v) => JSON.parse(v ?? 'null')?.state?.lastByCatalog?.vkr?.itemId === 2));
  } catch (e) {
    result('error', e && e.message ? `${e.message} ${e.stack ?? ''}` : String(e));
  }
  report({ type: 'quit' });
})();
