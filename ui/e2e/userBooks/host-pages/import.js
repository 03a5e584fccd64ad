// Injected into the real host's page by userBooks.xvfb.test.ts after the shared helpers (common.js): picks a
// folder on the add-book screen (the test build answers the folder dialog), studies an item of the new
// book, and deletes a chapter. "shot" results ask the test to photograph the window.
(async () => {
  const shot = async (name) => {
    result('shot', name);
    await sleep(2500);
  };
  const texts = (selector) => [...document.querySelectorAll(selector)].map((el) => el.querySelector('[data-testid="user-book-row-title"]')?.textContent ?? '');
  try {
    await waitFor('[data-gate="app"]', 60000);
    goTo('/add-book');
    const folder = await waitFor('[data-testid="add-book-folder"]');
    for (let i = 0; i < 100 && folder.disabled; i++) await sleep(50);
    await shot('add-book');
    // a person's click: a script alone cannot open a chooser
    await personClick('[data-testid="add-book-folder"]', 3000);
    result('notice', document.querySelector('[data-testid="add-book-notice"]')?.textContent ?? null);
    await waitFor('[data-testid="user-book-chapter-row"]', 60000);
    result('path', location.pathname);
    // the list of books names the book; its items lie under the book's own key
    const bookId = JSON.parse(await kvGet('user-books')).state.books[0].id;
    const itemsOf = async () => JSON.parse(await kvGet(`user-book.${bookId}`)).state.items;
    result('importedTitles', (await itemsOf()).map((i) => i.title));
    result('reader', document.documentElement.dataset.importReader ?? null);
    result('problems', [...document.querySelectorAll('[data-testid="import-problem-lines"] li')].map((li) => li.textContent));
    result('chapters', texts('[data-testid="user-book-chapter-row"]'));
    // open the second chapter and its first game
    document.querySelectorAll('[data-testid="user-book-chapter-row"] button')[2].click();
    await sleep(300);
    await shot('catalogue');
    document.querySelector('[data-testid="user-book-item-row"] button').click();
    await waitFor('[data-testid="cuc-viewer"]', 30000);
    for (let i = 0; i < 3; i++) await pressKey('ArrowRight');
    result('itemHeader', document.querySelector('[data-testid="stack-header"]')?.textContent ?? '');
    await shot('item');
    history.back();
    await waitFor('[data-testid="user-book-chapter-row"]', 30000);
    // the item just studied and its chapter are marked
    result('marked', await readUntil(() => document.querySelectorAll('[data-marked="true"]').length, (n) => n >= 2, 10000));
    // delete the first chapter after confirming
    document.querySelector('[data-testid="user-book-delete-chapter"]').click();
    const confirmButton = () => [...document.querySelectorAll('button')].filter((b) => b.textContent === 'Delete chapter').pop();
    const confirm = await readUntil(confirmButton, (b) => b != null);
    const before = document.querySelectorAll('[data-testid="user-book-chapter-row"]').length;
    confirm.click();
    // the book's keys are written before the list shows the change
    for (let i = 0; i < 100 && document.querySelectorAll('[data-testid="user-book-chapter-row"]').length === before; i++) await sleep(100);
    result('chaptersAfter', texts('[data-testid="user-book-chapter-row"]'));
    const stored = await itemsOf();
    result('storedItems', stored.length);
    result('storedChapters', [...new Set(stored.map((i) => (i.chapterPath ?? []).join('/')))]);
  } catch (e) {
    result('error', e && e.message ? e.message : String(e));
  }
  report({ type: 'quit' });
})();
