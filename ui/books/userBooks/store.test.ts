import { beforeEach, describe, expect, it } from 'vitest';
import { countTreeMoves, mainlineFromTree, type MoveTreeNode } from '../../setup/import';
import { StorageQuotaError } from '../../shell/persistence';
import { installFakeHost } from '../../shell/testing/fakeHost';
import { chapterPathKey, chapterPathLabel, chapterPathPrefixes, parseChapterPath, pathStartsWith } from './chapters';
import { adjacentUserBookItemIds, userBookCatalogTree } from './catalogTree';
import { uniqueId } from './ids';
import { pruneUserBookLastItems, readUserBooksData, saveUserBooksNow, useUserBooksStore, userBookItemsOf } from './store';
import type { DraftItem, UserBookItem } from './types';

const FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
const draft = (title: string, chapterPath?: string[]): DraftItem => ({ title, fen: FEN, ...(chapterPath ? { chapterPath } : {}) });

beforeEach(() => useUserBooksStore.setState({ books: [], items: [], lastItemByBook: {} }));

describe('the user-books store', () => {
  it('creates a book first in the list with ids, sort indexes and times from the drafts', () => {
    const store = useUserBooksStore.getState();
    const older = store.createBook({ title: 'Old', drafts: [draft('x')], now: 1000 })!;
    const book = useUserBooksStore.getState().createBook({ title: '  Openings ', drafts: [draft('a'), draft('  '), draft('c', ['A'])], now: 36 ** 3 })!;
    const state = useUserBooksStore.getState();
    expect(state.books.map((b) => b.id)).toEqual([book.id, older.id]);
    expect(book).toMatchObject({ title: 'Openings', createdAt: 36 ** 3, updatedAt: 36 ** 3 });
    expect(book.id).toMatch(/^ubook-1000-[0-9a-z]{6}$/);
    const items = userBookItemsOf(state.items, book.id);
    expect(items.map((i) => [i.title, i.sortIndex, i.createdAt])).toEqual([
      ['a', 0, 36 ** 3],
      ['c', 2, 36 ** 3 + 2],
    ]);
    expect(items[1].id).toMatch(/^uitem-1002-[0-9a-z]{6}$/);
    expect(items[1].chapterPath).toEqual(['A']);
  });

  it.each([
    ['an empty title', '  ', [draft('a')]],
    ['no drafts', 'T', []],
    ['only untitled drafts', 'T', [draft(' ')]],
  ])('makes no book from %s', (_n, title, drafts) => {
    expect(useUserBooksStore.getState().createBook({ title, drafts, now: 5 })).toBeNull();
    expect(useUserBooksStore.getState().books).toEqual([]);
  });

  it('refuses a book whose stored state would pass the browser limit, leaving the store as it was', () => {
    const long = 'x'.repeat(1000);
    const drafts = Array.from({ length: 1600 }, (_, i) => draft(`${i} ${long}`));
    expect(() => useUserBooksStore.getState().createBook({ title: 'Big', drafts, now: 1 })).toThrow(StorageQuotaError);
    expect(useUserBooksStore.getState().books).toEqual([]);
  });

  it('draws ids again on a clash, so one id never names two items', () => {
    const taken = new Set(['uitem-a-000000']);
    const draws = ['000000', '000000', 'zzzzzz'];
    expect(uniqueId('uitem', 10, taken, () => draws.shift()!)).toBe('uitem-a-zzzzzz');
  });

  it('removes items, chapters and books, touching or dropping the book and pruning the last-opened map', () => {
    const s = useUserBooksStore.getState();
    const a = s.createBook({ title: 'A', drafts: [draft('1', ['X']), draft('2', ['X', 'Y']), draft('3')], now: 1 })!;
    const b = useUserBooksStore.getState().createBook({ title: 'B', drafts: [draft('1', ['X'])], now: 2 })!;
    const itemsOf = (id: string) => userBookItemsOf(useUserBooksStore.getState().items, id);
    const [a1, a2, a3] = itemsOf(a.id);
    useUserBooksStore.getState().setLastItem(a.id, a2.id);
    useUserBooksStore.getState().setLastItem(b.id, a1.id); // not b's item: ignored
    expect(useUserBooksStore.getState().lastItemByBook).toEqual({ [a.id]: a2.id });

    useUserBooksStore.getState().removeChapter(a.id, []);
    useUserBooksStore.getState().removeChapter(a.id, ['Nope']);
    expect(itemsOf(a.id)).toHaveLength(3);

    useUserBooksStore.getState().removeChapter(a.id, ['X']);
    expect(itemsOf(a.id).map((i) => i.id)).toEqual([a3.id]);
    expect(itemsOf(b.id)).toHaveLength(1); // the other book's chapter X stays
    expect(useUserBooksStore.getState().lastItemByBook).toEqual({});
    expect(useUserBooksStore.getState().books.find((x) => x.id === a.id)!.updatedAt).toBeGreaterThan(1);

    useUserBooksStore.getState().removeItem(a3.id);
    expect(useUserBooksStore.getState().books.map((x) => x.id)).toEqual([b.id]);
    useUserBooksStore.getState().removeBook(b.id);
    expect(useUserBooksStore.getState()).toMatchObject({ books: [], items: [] });
  });

  it('prunes last-opened entries of missing books and of items of other books', () => {
    const books = [{ id: 'b1', title: 'B', createdAt: 0, updatedAt: 0 }];
    const items = [{ id: 'i1', bookId: 'b1' }, { id: 'i2', bookId: 'b2' }] as UserBookItem[];
    expect(pruneUserBookLastItems({ b1: 'i1', b2: 'i2', b3: 'i1' }, books, items)).toEqual({ b1: 'i1' });
    expect(pruneUserBookLastItems({ b1: 'i2' }, books, items)).toEqual({});
  });
});

describe('a very long game inside the host', () => {
  /** One line of `plies` moves, nested one node inside the other as an importer makes it. */
  function chain(plies: number): MoveTreeNode[] {
    const root: MoveTreeNode[] = [];
    let list = root;
    for (let i = 0; i < plies; i++) {
      const node: MoveTreeNode = { uci: ['h0h1', 'h9h8', 'h1h0', 'h8h9'][i % 4], children: [] };
      if (i === plies - 1) node.comment = 'end';
      list.push(node);
      list = node.children;
    }
    return root;
  }

  it('stores a 20,000-ply game, reads it back whole, and later writes still reach the host', async () => {
    const host = installFakeHost();
    try {
      const tree = chain(20_000);
      const book = useUserBooksStore.getState().createBook({ title: 'Long', drafts: [{ title: 'g', fen: FEN, moveTree: tree }], now: 1 })!;
      await saveUserBooksNow();
      const stored = host.kv.get('user-books')!;
      useUserBooksStore.setState({ books: [], items: [], lastItemByBook: {} });
      await saveUserBooksNow();
      host.kv.set('user-books', stored); // the next start reads what was stored
      await useUserBooksStore.readBack();
      const [item] = useUserBooksStore.getState().items;
      expect(countTreeMoves(item.moveTree!)).toBe(20_000);
      expect(mainlineFromTree(item.moveTree!)).toEqual(mainlineFromTree(tree));
      useUserBooksStore.getState().removeBook(book.id);
      await saveUserBooksNow();
      expect(JSON.parse(host.kv.get('user-books')!).state).toEqual({ books: [], items: [], lastItemByBook: {} });
    } finally {
      host.uninstall();
    }
  });
});

describe('reading stored data of older versions', () => {
  it('reads version 2 data: chapters split, missing fields filled, orphans and repeated ids dropped', () => {
    const stored = {
      books: [{ id: 'b1', title: 7, createdAt: 'x', updatedAt: 3 }, { id: 'b1', title: 'again' }, 'junk', { title: 'no id' }],
      items: [
        { id: 'i1', bookId: 'b1', title: 'One', fen: FEN, chapter: 'A / B', uciMoves: ['h2e2', 4], gameInfo: { red: ' R ', black: '?' } },
        { id: 'i2', bookId: 'gone', title: 'Orphan' },
        { id: 'i3', bookId: 'b1', chapterPath: [' C ', '', 3], moveTree: 'bad', sortIndex: 9, createdAt: 5 },
        { id: 'i1', bookId: 'b1', title: 'Same id' },
      ],
      lastItemByBook: { b1: 'i3', b2: 'i1', b3: '' },
    };
    expect(readUserBooksData(stored)).toEqual({
      books: [{ id: 'b1', title: '—', createdAt: 0, updatedAt: 3 }],
      items: [
        { id: 'i1', bookId: 'b1', title: 'One', fen: FEN, sortIndex: 0, createdAt: 0, uciMoves: ['h2e2'], gameInfo: { red: 'R' }, chapterPath: ['A', 'B'] },
        { id: 'i3', bookId: 'b1', title: '—', fen: '', sortIndex: 9, createdAt: 5, chapterPath: ['C'] },
      ],
      lastItemByBook: { b1: 'i3' },
    });
  });

  it.each([null, 'text', [], { books: 'x', items: {} }])('reads %j as an empty store', (stored) => {
    expect(readUserBooksData(stored)).toEqual({ books: [], items: [], lastItemByBook: {} });
  });

  it('migrates through the store on read-back', async () => {
    const { persistStateStorage } = await import('../../shell/persistence');
    await persistStateStorage.setItem(
      'user-books',
      JSON.stringify({ state: { books: [{ id: 'b', title: 'T' }], items: [{ id: 'i', bookId: 'b', title: 'G', chapter: 'A / B' }] }, version: 2 }),
    );
    await useUserBooksStore.readBack();
    expect(useUserBooksStore.getState().items[0].chapterPath).toEqual(['A', 'B']);
  });
});

describe('chapter paths and the chapter tree', () => {
  it('joins, compares and splits paths', () => {
    expect(chapterPathKey(['A', 'B'])).toBe('A\u0001B');
    expect(chapterPathLabel(['A', 'B'])).toBe('A / B');
    expect(chapterPathPrefixes(['A', 'B'])).toEqual([['A'], ['A', 'B']]);
    expect(pathStartsWith(['A', 'B'], ['A'])).toBe(true);
    expect(pathStartsWith(['AB'], ['A'])).toBe(false);
    expect(parseChapterPath(undefined, ' ')).toBeUndefined();
  });

  const it3 = (id: string, sortIndex: number, chapterPath?: string[]): UserBookItem => ({
    id, bookId: 'b', title: id, fen: FEN, sortIndex, createdAt: 0, ...(chapterPath ? { chapterPath } : {}),
  });

  it('builds chapters in order of first appearance with counts at every level', () => {
    const items = [it3('c', 2, ['B']), it3('a', 0, ['A', 'X']), it3('top', 3), it3('b', 1, ['A'])];
    const tree = userBookCatalogTree(items);
    expect(tree.itemCount).toBe(4);
    expect(tree.items.map((i) => i.id)).toEqual(['top']);
    expect(tree.children.map((c) => [c.title, c.itemCount, c.path])).toEqual([
      ['A', 2, ['A']],
      ['B', 1, ['B']],
    ]);
    expect(tree.children[0].items.map((i) => i.id)).toEqual(['b']);
    expect(tree.children[0].children[0]).toMatchObject({ title: 'X', path: ['A', 'X'], itemCount: 1 });
  });

  it('pages among the items of the same chapter only', () => {
    const items = [it3('a', 0, ['A']), it3('b', 1), it3('c', 2, ['A']), it3('d', 3, ['A', 'X'])];
    expect(adjacentUserBookItemIds(items, items[0])).toEqual({ prevId: null, nextId: 'c' });
    expect(adjacentUserBookItemIds(items, items[2])).toEqual({ prevId: 'a', nextId: null });
    expect(adjacentUserBookItemIds(items, items[1])).toEqual({ prevId: null, nextId: null });
  });
});
