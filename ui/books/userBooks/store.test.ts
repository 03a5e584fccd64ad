import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { countTreeMoves, flattenMoveTree, mainlineFromTree, type MoveTreeNode } from '../../setup/import';
import { StorageQuotaError } from '../../shell/persistence';
import { type FakeHost, installFakeHost } from '../../shell/testing/fakeHost';
import { chapterPathKey, chapterPathLabel, chapterPathPrefixes, parseChapterPath, pathStartsWith } from './chapters';
import { adjacentUserBookItemIds, userBookCatalogTree } from './catalogTree';
import { uniqueId } from './ids';
import { PART_CHARS, bookIndexKey, bookPartKey, keyPart, prepareBook } from './records';
import {
  forgetUserBookContents,
  loadUserBookEntries,
  loadUserBookItem,
  pruneUserBookLastItems,
  readLegacyUserBooks,
  readUserBooksData,
  useUserBookContents,
  useUserBooksStore,
  userBookItemsOf,
} from './store';
import type { DraftItem, UserBookItem } from './types';

const FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
const draft = (title: string, chapterPath?: string[], extra: Partial<DraftItem> = {}): DraftItem => ({
  title,
  fen: FEN,
  ...(chapterPath ? { chapterPath } : {}),
  ...extra,
});

/** One line of `plies` moves, nested one node inside the other as an importer makes it. */
function chain(plies: number, comment = 'end'): MoveTreeNode[] {
  const root: MoveTreeNode[] = [];
  let list = root;
  for (let i = 0; i < plies; i++) {
    const node: MoveTreeNode = { uci: ['h0h1', 'h9h8', 'h1h0', 'h8h9'][i % 4], children: [] };
    if (i === plies - 1) node.comment = comment;
    list.push(node);
    list = node.children;
  }
  return root;
}

const blank = () => useUserBooksStore.setState({ books: [], lastItemByBook: {} });

/** A fresh start of the application: nothing read yet, the store read back from what is stored. */
async function restart() {
  forgetUserBookContents();
  await useUserBooksStore.readBack();
}

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
  localStorage.clear();
  blank();
  forgetUserBookContents();
});
afterEach(() => {
  host.uninstall();
  vi.restoreAllMocks();
});

/** Makes every write of the keys `match` accepts fail, in the host's store and in local storage alike. */
function failWrites(match: (key: string) => boolean) {
  host.handle('kv_set', ({ key, value }) => {
    if (match(String(key))) throw 'disk full';
    host.kv.set(String(key), String(value));
    return null;
  });
  const setItem = localStorage.setItem.bind(localStorage);
  vi.spyOn(localStorage, 'setItem').mockImplementation((key: string, value: string) => {
    if (match(key.replace(/^brenquist\\/, ''))) throw new DOMException('full', 'QuotaExceededError');
    setItem(key, value);
  });
}

/** The characters written by kv_set calls made while `work` runs, by key. */
async function writesDuring(work: () => Promise<unknown> | unknown): Promise<Map<string, number>> {
  const from = host.calls.length;
  await work();
  await new Promise((resolve) => setTimeout(resolve, 0));
  const out = new Map<string, number>();
  for (const call of host.calls.slice(from)) {
    if (call.name === 'kv_set') out.set(String(call.args.key), (out.get(String(call.args.key)) ?? 0) + String(call.args.value).length);
  }
  return out;
}

const add = (title: string, drafts: DraftItem[], now = 1000) => useUserBooksStore.getState().addBook(prepareBook({ title, drafts, now })!);
const entriesOf = (bookId: string) => userBookItemsOf(useUserBookContents.getState().entries[bookId] ?? [], bookId);

describe('preparing a book', () => {
  it('gives the book and its items ids, sort indexes and times from the drafts, leaving untitled drafts out', () => {
    const prepared = prepareBook({ title: '  Openings ', drafts: [draft('a'), draft('  '), draft('c', ['A'])], now: 36 ** 3 })!;
    expect(prepared.book).toMatchObject({ title: 'Openings', createdAt: 36 ** 3, updatedAt: 36 ** 3, itemCount: 2 });
    expect(prepared.book.id).toMatch(/^ubook-1000-[0-9a-z]{6}$/);
    expect(prepared.entries.map((i) => [i.title, i.sortIndex, i.createdAt, i.chapterPath])).toEqual([
      ['a', 0, 36 ** 3, undefined],
      ['c', 2, 36 ** 3 + 2, ['A']],
    ]);
    expect(prepared.entries[1].id).toMatch(/^uitem-1002-[0-9a-z]{6}$/);
  });

  it.each([
    ['an empty title', '  ', [draft('a')]],
    ['no drafts', 'T', []],
    ['only untitled drafts', 'T', [draft(' ')]],
  ])('makes no book from %s', (_n, title, drafts) => {
    expect(prepareBook({ title, drafts, now: 5 })).toBeNull();
  });

  it('puts games into parts of bounded size, a longer game alone in its part', () => {
    const long = chain(PART_CHARS / 10); // far more than a part's characters
    const drafts = [draft('s1'), draft('long', undefined, { moveTree: long }), draft('s2'), draft('s3')];
    const prepared = prepareBook({ title: 'P', drafts, now: 1 })!;
    expect(prepared.entries.map((e) => e.part)).toEqual([0, 1, 2, 2]);
    expect(prepared.parts).toHaveLength(3);
    expect(prepared.parts[1].length).toBeGreaterThan(PART_CHARS);
    expect(prepared.parts[2].length).toBeLessThan(PART_CHARS);
  });

  it('draws ids again on a clash, so one id never names two items', () => {
    const taken = new Set(['uitem-a-000000']);
    const draws = ['000000', '000000', 'zzzzzz'];
    expect(uniqueId('uitem', 10, taken, () => draws.shift()!)).toBe('uitem-a-zzzzzz');
  });

  it.each([
    ['ubook-1-abc', 'ubook-1-abc'],
    ['a.b', 'x0061002e0062'],
    ['..', 'x002e002e'],
    ['書', 'x66f8'],
  ])('makes the key part of id %j safe for the key-value store', (id, part) => {
    expect(keyPart(id)).toBe(part);
  });
});

describe('the user-books store', () => {
  it('stores a book in keys of its own and reads every item back whole after a restart', async () => {
    const tree = chain(20_000);
    const info = { red: 'Hu', black: 'Yang', openingComment: 'Opening words' };
    const book = await add('Long', [draft('g', ['A'], { moveTree: tree, gameInfo: info }), draft('u', undefined, { uciMoves: ['h2e2', 'h9g7'] })]);
    const keys = [...host.kv.keys()].sort();
    expect(keys).toEqual(['user-books', bookIndexKey(book.id), bookPartKey(book.id, 0), bookPartKey(book.id, 1)].sort());
    // the list of books holds neither items nor moves
    expect(JSON.parse(host.kv.get('user-books')!)).toEqual({ state: { books: [book], lastItemByBook: {} }, version: 4 });
    expect(host.kv.get(bookIndexKey(book.id))).not.toContain('Opening words');

    await restart();
    expect(useUserBooksStore.getState().books).toEqual([book]);
    const entries = (await loadUserBookEntries(book.id))!;
    const long = (await loadUserBookItem(book.id, entries[0].id))!;
    expect(countTreeMoves(long.moveTree!)).toBe(20_000);
    expect(mainlineFromTree(long.moveTree!)).toEqual(mainlineFromTree(tree));
    expect(long).toMatchObject({ title: 'g', fen: FEN, chapterPath: ['A'], gameInfo: info, bookId: book.id });
    expect(await loadUserBookItem(book.id, entries[1].id)).toMatchObject({ title: 'u', uciMoves: ['h2e2', 'h9g7'] });
    expect(await loadUserBookItem(book.id, 'uitem-nope')).toBeNull();
  });

  it('opens a book writing nothing, and an item writing only the small list of books', async () => {
    const drafts = Array.from({ length: 300 }, (_, i) => draft(`game ${i}`, [`ch ${i % 7}`], { moveTree: chain(200, 'x'.repeat(500)) }));
    const book = await add('Big', drafts);
    await restart();
    const opened = await writesDuring(() => loadUserBookEntries(book.id));
    expect([...opened]).toEqual([]);
    const item = (await loadUserBookEntries(book.id))![123];
    const openedItem = await writesDuring(async () => {
      await loadUserBookItem(book.id, item.id);
      useUserBooksStore.getState().setLastItem(book.id, item.id);
    });
    expect([...openedItem.keys()]).toEqual(['user-books']);
    expect(openedItem.get('user-books')!).toBeLessThan(1024);
    expect(useUserBooksStore.getState().lastItemByBook).toEqual({ [book.id]: item.id });
  });

  it('leaves the store as it was when a write of the new book fails', async () => {
    const kept = await add('Kept', [draft('k')], 1);
    const before = new Map(host.kv);
    failWrites((key) => key.startsWith('user-book.') && key.endsWith('.0') && !key.includes(keyPart(kept.id)));
    await expect(add('New', [draft('n')], 2)).rejects.toBeTruthy();
    expect(useUserBooksStore.getState().books).toEqual([kept]);
    expect(host.kv).toEqual(before);
  });

  it('leaves the store as it was when the list of books cannot be written', async () => {
    const kept = await add('Kept', [draft('k')], 1);
    const before = new Map(host.kv);
    failWrites((key) => key === 'user-books');
    await expect(add('New', [draft('n')], 2)).rejects.toBeTruthy();
    expect(useUserBooksStore.getState().books).toEqual([kept]);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(host.kv).toEqual(before); // the new book's own keys are taken back out
  });

  it('refuses a book above the browser limit outside the host, leaving the store as it was', async () => {
    host.uninstall();
    const long = 'x'.repeat(1000);
    const drafts = Array.from({ length: 1600 }, (_, i) => draft(`${i} ${long}`));
    await expect(add('Big', drafts)).rejects.toBeInstanceOf(StorageQuotaError);
    expect(useUserBooksStore.getState().books).toEqual([]);
  });

  it('removes items, chapters and books, rewriting only their book\'s keys and pruning the last-opened map', async () => {
    const a = await add('A', [draft('1', ['X']), draft('2', ['X', 'Y']), draft('3')], 1);
    const b = await add('B', [draft('1', ['X'])], 2);
    const [a1, a2, a3] = entriesOf(a.id);
    useUserBooksStore.getState().setLastItem(a.id, a2.id);
    useUserBooksStore.getState().setLastItem(b.id, a1.id); // not b's item: ignored
    expect(useUserBooksStore.getState().lastItemByBook).toEqual({ [a.id]: a2.id });

    await useUserBooksStore.getState().removeChapter(a.id, []);
    await useUserBooksStore.getState().removeChapter(a.id, ['Nope']);
    expect(entriesOf(a.id)).toHaveLength(3);

    const written = await writesDuring(() => useUserBooksStore.getState().removeChapter(a.id, ['X']));
    expect([...written.keys()].every((k) => k === 'user-books' || k.startsWith(bookIndexKey(a.id)))).toBe(true);
    expect(entriesOf(a.id).map((i) => i.id)).toEqual([a3.id]);
    expect(entriesOf(b.id)).toHaveLength(1); // the other book's chapter X stays
    expect(useUserBooksStore.getState().lastItemByBook).toEqual({});
    expect(useUserBooksStore.getState().books.find((x) => x.id === a.id)).toMatchObject({ itemCount: 1 });
    expect(await loadUserBookItem(a.id, a1.id)).toBeNull();
    await restart();
    expect((await loadUserBookEntries(a.id))!.map((e) => e.id)).toEqual([a3.id]);
    expect(await loadUserBookItem(a.id, a3.id)).toMatchObject({ title: '3' });

    await useUserBooksStore.getState().removeItem(a3.id);
    expect(useUserBooksStore.getState().books.map((x) => x.id)).toEqual([b.id]);
    await useUserBooksStore.getState().removeBook(b.id);
    expect(useUserBooksStore.getState().books).toEqual([]);
    expect([...host.kv.keys()]).toEqual(['user-books']);
  });

  it('prunes last-opened entries of missing books and of items of other books', () => {
    const books = [{ id: 'b1' }];
    const items = [{ id: 'i1', bookId: 'b1' }, { id: 'i2', bookId: 'b2' }];
    expect(pruneUserBookLastItems({ b1: 'i1', b2: 'i2', b3: 'i1' }, books, items)).toEqual({ b1: 'i1' });
    expect(pruneUserBookLastItems({ b1: 'i2' }, books, items)).toEqual({});
  });

  it('reads a stored list of books with ill-formed entries dropped', () => {
    const stored = { books: [{ id: 'b1', title: 7, itemCount: -3, updatedAt: 3 }, { id: 'b1' }, 'junk', { title: 'no id' }], lastItemByBook: { b1: 'i', b2: 'i', b3: '' } };
    expect(readUserBooksData(stored)).toEqual({
      books: [{ id: 'b1', title: '—', createdAt: 0, updatedAt: 3, itemCount: 0 }],
      lastItemByBook: { b1: 'i' },
    });
  });
});

describe('stored data of older versions', () => {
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
    expect(readLegacyUserBooks(stored)).toEqual({
      books: [{ id: 'b1', title: '—', createdAt: 0, updatedAt: 3, itemCount: 2 }],
      items: [
        { id: 'i1', bookId: 'b1', title: 'One', fen: FEN, sortIndex: 0, createdAt: 0, uciMoves: ['h2e2'], gameInfo: { red: 'R' }, chapterPath: ['A', 'B'] },
        { id: 'i3', bookId: 'b1', title: '—', fen: '', sortIndex: 9, createdAt: 5, chapterPath: ['C'] },
      ],
      lastItemByBook: { b1: 'i3' },
    });
  });

  it.each([null, 'text', [], { books: 'x', items: {} }])('reads %j as an empty store', (stored) => {
    expect(readLegacyUserBooks(stored)).toEqual({ books: [], items: [], lastItemByBook: {} });
  });

  // a version-3 state as earlier builds stored it: every item, moves included, in the one key
  const tree: MoveTreeNode[] = [{ uci: 'h2e2', comment: 'c1', children: [{ uci: 'h9g7', children: [] }, { uci: 'b9c7', comment: 'alt', children: [] }] }];
  const V3 = {
    state: {
      books: [
        { id: 'b-1', title: 'One', createdAt: 1, updatedAt: 2 },
        { id: 'b.2', title: 'Two', createdAt: 3, updatedAt: 4 },
      ],
      items: [
        { id: 'i1', bookId: 'b-1', title: 'Flat', fen: FEN, sortIndex: 0, createdAt: 1, flatTree: flattenMoveTree(tree), gameInfo: { red: 'R', openingComment: 'first' }, chapterPath: ['A'] },
        { id: 'i2', bookId: 'b-1', title: 'Nested', fen: FEN, sortIndex: 1, createdAt: 2, moveTree: tree, chapter: 'B / C' },
        { id: 'i3', bookId: 'b.2', title: 'Line', fen: FEN, sortIndex: 0, createdAt: 3, uciMoves: ['h2e2'] },
      ],
      lastItemByBook: { 'b-1': 'i2' },
    },
    version: 3,
  };

  it('moves a version-3 state into the keys of each book, losing nothing', async () => {
    host.kv.set('user-books', JSON.stringify(V3));
    await restart();
    const state = useUserBooksStore.getState();
    expect(state.books.map((b) => [b.id, b.title, b.itemCount])).toEqual([['b-1', 'One', 2], ['b.2', 'Two', 1]]);
    expect(state.lastItemByBook).toEqual({ 'b-1': 'i2' });
    expect(JSON.parse(host.kv.get('user-books')!).version).toBe(4);
    await restart(); // and the next start reads the new keys
    expect(await loadUserBookItem('b-1', 'i1')).toEqual({
      id: 'i1', bookId: 'b-1', title: 'Flat', fen: FEN, sortIndex: 0, createdAt: 1, moveTree: tree, gameInfo: { red: 'R', openingComment: 'first' }, chapterPath: ['A'],
    });
    expect(await loadUserBookItem('b-1', 'i2')).toMatchObject({ moveTree: tree, chapterPath: ['B', 'C'] });
    expect(await loadUserBookItem('b.2', 'i3')).toMatchObject({ uciMoves: ['h2e2'], title: 'Line' });
    expect(host.kv.has(bookIndexKey('b.2'))).toBe(true);
  });

  it('keeps the version-3 text and changes nothing when the move cannot be written, then moves at the next start', async () => {
    const text = JSON.stringify(V3);
    host.kv.set('user-books', text);
    failWrites((key) => key.startsWith('user-book.'));
    await restart();
    expect(useUserBooksStore.getState().books).toEqual([]);
    await expect(add('New', [draft('n')])).rejects.toBeTruthy();
    useUserBooksStore.getState().setLastItem('b-1', 'i1');
    expect(host.kv.get('user-books')).toBe(text);
    vi.restoreAllMocks();
    host.handle('kv_set', ({ key, value }) => {
      host.kv.set(String(key), String(value));
      return null;
    });
    await restart();
    expect(useUserBooksStore.getState().books).toHaveLength(2);
    expect(await loadUserBookItem('b-1', 'i1')).toMatchObject({ moveTree: tree });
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
