// @vitest-environment node
// User books in a real browser (the built interface on loopback, Debian's chromium): a folder of real
// records imported from the add-book screen into a book with chapters, the catalogue with its chapter
// tree and deletes, an item in the study viewer, and the "My books" rows of the home tab. Screens are
// photographed at two sizes, light and dark, in English and Vietnamese (into a temporary folder).

import { copyFileSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { UI_ROOT, pageErrors, removeFolder, servedInterface, settled } from '../shell/harness';
import { screenshotDir } from '../shell/preview';
import { finishedFirstRun } from '../../shell/testing/firstRun';

const shotDir = screenshotDir('brenquist-user-book-screens');
const REAL = join(UI_ROOT, 'setup/import/__fixtures__/real');
const WIDE = { width: 1100, height: 800 };
const SMALL = { width: 800, height: 600 };
const FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

const app = servedInterface();
let folderRoot = '';

beforeAll(() => {
  // a picked folder "Openings" with two chapters and a library
  folderRoot = mkdtempSync(join(tmpdir(), 'brenquist-import-'));
  const put = (rel: string, source: string) => {
    mkdirSync(join(folderRoot, rel, '..'), { recursive: true });
    copyFileSync(join(REAL, source), join(folderRoot, rel));
  };
  put('Openings/Central cannon/game 2.pgn', 'pgn-utf8-chinese-moves.pgn');
  put('Openings/Central cannon/game 10.xqf', 'xqf-v12-bad-move.xqf');
  put('Openings/Screen horse/a.xqf', 'xqf-v18-five-goats-variations.xqf');
  put('Openings/readme.doc', 'cbr-test.cbr');
});

afterAll(() => {
  if (folderRoot) removeFolder(folderRoot);
});

interface Seed {
  lang: 'en' | 'vi';
  theme: 'light' | 'dark';
  books?: unknown;
}

const item = (id: string, sortIndex: number, title: string, chapterPath?: string[], comment?: string) => ({
  id,
  bookId: 'ubook-1-aaaaaa',
  title,
  fen: FEN,
  sortIndex,
  createdAt: 1 + sortIndex,
  moveTree: [{ uci: 'h2e2', comment, children: [{ uci: 'h9g7', children: [{ uci: 'h0g2', children: [] }, { uci: 'b0c2', children: [] }] }] }],
  gameInfo: { red: 'Hu Ronghua', black: 'Yang Guanlin', date: '1960' },
  ...(chapterPath ? { chapterPath } : {}),
});

const SEEDED_BOOK = {
  state: {
    books: [{ id: 'ubook-1-aaaaaa', title: 'Club games', createdAt: 1, updatedAt: 1 }],
    items: [
      item('uitem-1-a', 0, 'Opening trap', ['Openings', 'Cannon']),
      item('uitem-2-b', 1, 'Second trap', ['Openings', 'Cannon'], 'Ghi chú của tôi'),
      item('uitem-3-c', 2, 'Rook ending', ['Endings']),
      item('uitem-4-d', 3, 'Loose game'),
    ],
    lastItemByBook: { 'ubook-1-aaaaaa': 'uitem-2-b' },
  },
  version: 3,
};

async function open(path: string, seed: Seed, viewport = WIDE): Promise<Page> {
  const entries: Record<string, unknown> = {
    'locale-preference': finishedFirstRun(seed.lang),
    'theme-preference': { state: { preference: seed.theme }, version: 0 },
    ...(seed.books ? { 'user-books': seed.books } : {}),
  };
  return app.open(path, entries, viewport);
}

async function shot(page: Page, name: string) {
  await settled(page);
  const file = join(shotDir, `${name}.png`);
  writeFileSync(file, await page.screenshot());
  console.log(`user-book screenshot: ${file}`);
}

const storedText = (page: Page, key = 'user-books') => page.evaluate((k) => localStorage.getItem(`brenquist\\${k}`) ?? 'null', key);
const stored = async (page: Page, key?: string) => JSON.parse(await storedText(page, key));
/** The ids of a stored book's items (its own key). */
const storedItemIds = async (page: Page, bookId: string) =>
  ((await stored(page, `user-book.${bookId}`))?.state.items ?? []).map((i: { id: string }) => i.id);
const noErrors = (page: Page) => expect(pageErrors(page)).toEqual([]);

describe('user books in the browser', () => {
  it('imports a folder of real records into a book with chapters and opens its catalogue', async () => {
    const page = await open('/add-book', { lang: 'en', theme: 'light' });
    await page.getByTestId('add-book-folder').waitFor();
    await expect.poll(() => page.getByTestId('add-book-folder').isEnabled()).toBe(true);
    await shot(page, 'add-book-en-light-1100');
    const chooser = page.waitForEvent('filechooser');
    await page.getByTestId('add-book-folder').click();
    await (await chooser).setFiles(join(folderRoot, 'Openings'));
    await page.getByTestId('screen-user-book').waitFor();
    await page.getByTestId('user-book-chapter-row').first().waitFor();
    const chapters = await page.getByTestId('user-book-chapter-row').allInnerTexts();
    expect(chapters.map((c) => c.split('\n')[0])).toEqual(['Screen horse', 'Central cannon']);
    // the files were read off the page's thread
    expect(await page.evaluate(() => document.documentElement.dataset.importReader)).toBe('worker');
    const data = await stored(page);
    expect(data.version).toBe(4);
    expect(data.state.books[0].title).toBe('Openings');
    expect(await storedText(page, `user-book.${data.state.books[0].id}`)).not.toContain('"problems"');
    await page.getByTestId('user-book-chapter-row').nth(1).locator('button').first().click();
    await shot(page, 'imported-en-light-1100');
    noErrors(page);
    await page.close();
  });

  it('says so when a picked folder holds no record files, in Vietnamese on a small dark window', async () => {
    const empty = join(folderRoot, 'Empty');
    mkdirSync(empty, { recursive: true });
    copyFileSync(join(REAL, 'cbr-test.cbr'), join(empty, 'notes.doc'));
    const page = await open('/add-book', { lang: 'vi', theme: 'dark' }, SMALL);
    await expect.poll(() => page.getByTestId('add-book-folder').isEnabled()).toBe(true);
    const chooser = page.waitForEvent('filechooser');
    await page.getByTestId('add-book-folder').click();
    await (await chooser).setFiles(empty);
    await expect.poll(() => page.getByTestId('add-book-notice').count()).toBe(1);
    expect(await page.getByTestId('add-book-notice').innerText()).toContain('.xqf');
    expect((await stored(page))?.state.books ?? []).toEqual([]);
    await shot(page, 'add-book-vi-dark-800');
    noErrors(page);
    await page.close();
  });

  it.each([
    ['en', 'dark', 1100, WIDE],
    ['vi', 'light', 800, SMALL],
  ] as const)('shows the catalogue with the last item opened and marked (%s, %s, %d)', async (lang, theme, size, viewport) => {
    const page = await open('/user-book/ubook-1-aaaaaa', { lang, theme, books: SEEDED_BOOK }, viewport);
    await page.locator('[data-marked="true"][data-testid="user-book-item-row"]').waitFor();
    expect(await page.locator('[data-testid="user-book-chapter-row"][data-marked="true"]').count()).toBe(2);
    await shot(page, `catalogue-${lang}-${theme}-${size}`);
    noErrors(page);
    await page.close();
  });

  it('deletes a chapter and an item of the catalogue after asking', async () => {
    const page = await open('/user-book/ubook-1-aaaaaa', { lang: 'en', theme: 'light', books: SEEDED_BOOK });
    await page.getByTestId('user-book-chapter-row').first().waitFor();
    // delete the chapter "Endings" (after confirming)
    const endings = page.getByTestId('user-book-chapter-row').filter({ hasText: 'Endings' });
    await endings.getByTestId('user-book-delete-chapter').click();
    await shot(page, 'delete-chapter-confirm-en-light-1100');
    await page.getByRole('button', { name: 'Delete chapter' }).last().click();
    await expect.poll(() => storedItemIds(page, 'ubook-1-aaaaaa')).toEqual(['uitem-1-a', 'uitem-2-b', 'uitem-4-d']);
    // delete the top-level game
    await page.getByTestId('user-book-item-row').filter({ hasText: 'Loose game' }).getByTestId('user-book-delete-item').click();
    await page.getByRole('button', { name: 'Delete game' }).last().click();
    await expect.poll(async () => (await storedItemIds(page, 'ubook-1-aaaaaa')).length).toBe(2);
    noErrors(page);
    await page.close();
  });

  it.each([
    ['en', 'light', 1100, WIDE],
    ['vi', 'dark', 800, SMALL],
  ] as const)('studies an item in the viewer with its own comment, paging within its chapter (%s, %s, %d)', async (lang, theme, size, viewport) => {
    const page = await open('/user-book/ubook-1-aaaaaa/uitem-2-b', { lang, theme, books: SEEDED_BOOK }, viewport);
    await page.getByTestId('screen-user-book-item').waitFor();
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => page.getByText('Ghi chú của tôi').count()).toBeGreaterThan(0);
    await shot(page, `item-${lang}-${theme}-${size}`);
    noErrors(page);
    await page.close();
  });

  it('says so when the item asked for no longer exists', async () => {
    const page = await open('/user-book/ubook-1-aaaaaa/gone', { lang: 'en', theme: 'light', books: SEEDED_BOOK });
    await expect.poll(() => page.getByTestId('user-book-message').innerText()).toBe('This book or game no longer exists.');
    await page.close();
  });

  it('shows a game with 20,000 continuations of one move: a window of the branch list, chips for the first', async () => {
    const alternatives = Array.from({ length: 20_000 }, (_, i) => ({ uci: i % 2 ? 'b9c7' : 'h9g7', children: [] }));
    const wide = {
      state: {
        books: [{ id: 'ubook-2-bbbbbb', title: 'Wide', createdAt: 1, updatedAt: 1 }],
        items: [{ id: 'uitem-9-z', bookId: 'ubook-2-bbbbbb', title: 'Many replies', fen: FEN, sortIndex: 0, createdAt: 1, moveTree: [{ uci: 'h2e2', children: alternatives }] }],
        lastItemByBook: {},
      },
      version: 3,
    };
    for (const [theme, size, viewport] of [
      ['light', 1100, WIDE],
      ['dark', 800, SMALL],
    ] as const) {
      const page = await open('/user-book/ubook-2-bbbbbb/uitem-9-z', { lang: 'en', theme, books: wide }, viewport);
      await page.getByTestId('cuc-board').waitFor();
      await page.keyboard.press('ArrowRight');
      await page.getByTestId('branch-chips-more').waitFor();
      expect(await page.getByTestId('branch-chips-more').innerText()).toBe('+19,991');
      await shot(page, `wide-fork-${theme}-${size}`);
      if (size < 900) await page.getByRole('tab').nth(1).click();
      const list = page.getByTestId('move-list-scroller');
      await list.evaluate((el) => el.scrollTo({ top: 10_000 * 38 }));
      await page.waitForTimeout(300);
      expect(await page.getByTestId('tree-row').count()).toBeLessThan(80);
      expect(await page.getByTestId('move-list').getAttribute('data-rows')).toBe('20001');
      await shot(page, `wide-fork-list-${theme}-${size}`);
      noErrors(page);
      await page.close();
    }
  });

  it('lists the books on the home tab and deletes one after asking', async () => {
    const page = await open('/', { lang: 'en', theme: 'light', books: SEEDED_BOOK });
    await page.getByTestId('my-book-row').waitFor();
    expect(await page.getByTestId('my-book-row').innerText()).toContain('4 items');
    await page.getByTestId('my-book-row').scrollIntoViewIfNeeded();
    await shot(page, 'home-rows-en-light-1100');
    // the row opens the book's catalogue
    await page.getByTestId('my-book-row').click();
    await page.getByTestId('user-book-item-row').first().waitFor();
    await page.goBack();
    await page.getByTestId('my-book-row').waitFor();
    await page.getByTestId('my-book-delete').click();
    await page.getByRole('button', { name: 'Delete book' }).last().click();
    await expect.poll(async () => (await stored(page)).state.books.length).toBe(0);
    expect(await storedText(page, 'user-book.ubook-1-aaaaaa')).toBe('null');
    noErrors(page);
    await page.close();
  });
});
