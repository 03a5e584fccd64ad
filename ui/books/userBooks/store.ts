// Store "user-books": the list of the user's own books and the item last opened in each. A book's items
// and games lie under keys of the book's own (records.ts), read when the book or an item is opened; every
// change writes those keys first and the list last, and a change whose writes fail leaves the store as it was.

import { useEffect } from 'react';
import { create } from 'zustand';
import { compactGameInfo, type FlatMoveNode, moveTreeFromFlat } from '../../setup/import/tree';
import type { GameInfo, MoveTreeNode } from '../../setup/import/types';
import {
  StorageQuotaError,
  createPersistedStore,
  envelopeText,
  isHostRuntime,
  persistStateStorage,
} from '../../shell/persistence';
import { chapterPathOf, parseChapterPath, pathStartsWith } from './chapters';
import {
  type PreparedBook,
  type StoredGame,
  type UserBookEntry,
  bookIndexKey,
  bookIndexText,
  bookPartKey,
  bookRecordsOf,
  itemOf,
  partTextWithout,
  preparedSize,
  readBookIndex,
  readBookPart,
} from './records';
import type { UserBook, UserBookItem } from './types';

export const USER_BOOKS_STORE = 'user-books';
export const USER_BOOKS_VERSION = 4;
/** Outside the desktop host (local storage only), a book whose stored texts pass this many characters is refused. */
export const BROWSER_USER_BOOKS_LIMIT = 1_500_000;

export interface UserBooksData {
  books: UserBook[];
  lastItemByBook: Record<string, string>;
}

export interface UserBooksState extends UserBooksData {
  /** Stores a prepared book and puts it first; rejects (the store as before) when it could not be stored. */
  addBook: (prepared: PreparedBook) => Promise<UserBook>;
  removeBook: (bookId: string) => Promise<void>;
  removeItem: (itemId: string) => Promise<void>;
  removeChapter: (bookId: string, path: readonly string[]) => Promise<void>;
  setLastItem: (bookId: string, itemId: string) => void;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const num = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const text = (v: unknown, fallback: string) => (typeof v === 'string' ? v : fallback);

function readBooks(raws: unknown): UserBook[] {
  const books: UserBook[] = [];
  const seen = new Set<string>();
  for (const raw of Array.isArray(raws) ? raws : []) {
    if (!isRecord(raw) || typeof raw.id !== 'string' || raw.id === '' || seen.has(raw.id)) continue;
    seen.add(raw.id);
    books.push({
      id: raw.id,
      title: text(raw.title, '—'),
      createdAt: num(raw.createdAt, 0),
      updatedAt: num(raw.updatedAt, 0),
      itemCount: Math.max(0, Math.floor(num(raw.itemCount, 0))),
    });
  }
  return books;
}

function readLastItems(raw: unknown, books: readonly UserBook[]): Record<string, string> {
  const ids = new Set(books.map((b) => b.id));
  const out: Record<string, string> = {};
  if (isRecord(raw)) {
    for (const [bookId, itemId] of Object.entries(raw)) {
      if (ids.has(bookId) && typeof itemId === 'string' && itemId !== '') out[bookId] = itemId;
    }
  }
  return out;
}

/** A stored state of this version; books that are not objects or lack a text id, and repeated ids, are dropped. */
export function readUserBooksData(stored: unknown): UserBooksData {
  const state = isRecord(stored) ? stored : {};
  const books = readBooks(state.books);
  return { books, lastItemByBook: readLastItems(state.lastItemByBook, books) };
}

/** Keeps only the entries whose book exists and whose item belongs to that book. */
export function pruneUserBookLastItems(
  lastItemByBook: Readonly<Record<string, string>>,
  books: readonly Pick<UserBook, 'id'>[],
  items: readonly Pick<UserBookEntry, 'id' | 'bookId'>[],
): Record<string, string> {
  const bookIds = new Set(books.map((b) => b.id));
  const owner = new Map(items.map((i) => [i.id, i.bookId]));
  const out: Record<string, string> = {};
  for (const [bookId, itemId] of Object.entries(lastItemByBook)) {
    if (bookIds.has(bookId) && owner.get(itemId) === bookId) out[bookId] = itemId;
  }
  return out;
}

/** A stored state of an earlier version (all items in the one key), read as its version kept it. */
export function readLegacyUserBooks(stored: unknown): { books: UserBook[]; items: UserBookItem[]; lastItemByBook: Record<string, string> } {
  const state = isRecord(stored) ? stored : {};
  const books = readBooks(state.books);
  const bookIds = new Set(books.map((b) => b.id));
  const items: UserBookItem[] = [];
  const itemIds = new Set<string>();
  for (const raw of Array.isArray(state.items) ? state.items : []) {
    if (!isRecord(raw) || typeof raw.id !== 'string' || raw.id === '' || itemIds.has(raw.id)) continue;
    if (typeof raw.bookId !== 'string' || !bookIds.has(raw.bookId)) continue;
    itemIds.add(raw.id);
    const item: UserBookItem = {
      id: raw.id,
      bookId: raw.bookId,
      title: text(raw.title, '—'),
      fen: text(raw.fen, ''),
      sortIndex: num(raw.sortIndex, items.length),
      createdAt: num(raw.createdAt, 0),
    };
    if (Array.isArray(raw.uciMoves)) item.uciMoves = raw.uciMoves.filter((m): m is string => typeof m === 'string');
    const tree = Array.isArray(raw.flatTree)
      ? moveTreeFromFlat(raw.flatTree as FlatMoveNode[])
      : Array.isArray(raw.moveTree)
        ? (raw.moveTree as MoveTreeNode[])
        : [];
    if (tree.length > 0) item.moveTree = tree;
    const info = isRecord(raw.gameInfo) ? compactGameInfo(raw.gameInfo as Partial<Record<keyof GameInfo, unknown>>) : undefined;
    if (info) item.gameInfo = info;
    const path = parseChapterPath(raw.chapterPath, raw.chapter);
    if (path) item.chapterPath = path;
    items.push(item);
  }
  const last = readLastItems(state.lastItemByBook, books);
  const counted = books.map((b) => ({ ...b, itemCount: items.filter((i) => i.bookId === b.id).length }));
  return { books: counted, items, lastItemByBook: pruneUserBookLastItems(last, books, items) };
}

// ---- the books' own keys

const storage = persistStateStorage;
/** At most this many writes of a book's keys are under way at once. */
const WRITES_IN_FLIGHT = 4;

async function inBatches(jobs: Array<() => Promise<void>>): Promise<void> {
  for (let i = 0; i < jobs.length; i += WRITES_IN_FLIGHT) {
    await Promise.all(jobs.slice(i, i + WRITES_IN_FLIGHT).map((job) => job()));
  }
}

/** Writes a book's parts, then its item list. */
async function writeBookKeys(prepared: PreparedBook): Promise<void> {
  const id = prepared.book.id;
  await inBatches(prepared.parts.map((part, n) => () => storage.setItem(bookPartKey(id, n), part)));
  await storage.setItem(bookIndexKey(id), prepared.index);
}

/** Removes a book's keys (best effort: a key left behind is never read again). */
async function removeBookKeys(bookId: string, partCount: number): Promise<void> {
  const jobs = Array.from({ length: partCount }, (_, n) => () => storage.removeItem(bookPartKey(bookId, n)).catch(() => undefined));
  await inBatches([...jobs, () => storage.removeItem(bookIndexKey(bookId)).catch(() => undefined)]);
}

const partCountOf = (entries: readonly UserBookEntry[]) => entries.reduce((max, e) => Math.max(max, e.part + 1), 0);

// ---- what is read of the books' keys: the item lists of the books opened, and a few parts

interface ContentsState {
  /** A book's items once read; null when its list could not be read. */
  entries: Record<string, UserBookEntry[] | null>;
}

/** The item lists read so far (not persisted). */
export const useUserBookContents = create<ContentsState>(() => ({ entries: {} }));

const pendingLists = new Map<string, Promise<UserBookEntry[] | null>>();

function setEntries(bookId: string, entries: UserBookEntry[] | null | undefined): void {
  useUserBookContents.setState((s) => {
    const next = { ...s.entries };
    if (entries === undefined) delete next[bookId];
    else next[bookId] = entries;
    return { entries: next };
  });
}

/** A book's items, read from its key on first use; null when the book has no readable list. */
export function loadUserBookEntries(bookId: string): Promise<UserBookEntry[] | null> {
  const known = useUserBookContents.getState().entries[bookId];
  if (known !== undefined) return Promise.resolve(known);
  let pending = pendingLists.get(bookId);
  if (!pending) {
    pending = storage
      .getItem(bookIndexKey(bookId))
      .then((stored) => (stored == null ? null : readBookIndex(bookId, stored)))
      .catch(() => null)
      .then((entries) => {
        pendingLists.delete(bookId);
        if (useUserBooksStore.getState().books.some((b) => b.id === bookId)) setEntries(bookId, entries);
        return entries;
      });
    pendingLists.set(bookId, pending);
  }
  return pending;
}

/** The parts read last, by key (a part is at most about 256 KB of text, unless one game is longer). */
const PARTS_KEPT = 4;
const partCache = new Map<string, Promise<Map<string, StoredGame> | null>>();

function loadPart(bookId: string, part: number): Promise<Map<string, StoredGame> | null> {
  const key = bookPartKey(bookId, part);
  let pending = partCache.get(key);
  if (pending) {
    partCache.delete(key); // most recently used last
  } else {
    pending = storage
      .getItem(key)
      .then((stored) => (stored == null ? null : readBookPart(stored)))
      .catch(() => null);
  }
  partCache.set(key, pending);
  while (partCache.size > PARTS_KEPT) partCache.delete(partCache.keys().next().value!);
  return pending;
}

function forgetParts(bookId: string): void {
  const prefix = `${bookIndexKey(bookId)}.`;
  for (const key of [...partCache.keys()]) if (key.startsWith(prefix)) partCache.delete(key);
}

/** The whole item (its game included), or null when the book, the item or its game cannot be read. */
export async function loadUserBookItem(bookId: string, itemId: string): Promise<UserBookItem | null> {
  const entries = await loadUserBookEntries(bookId);
  const entry = entries?.find((e) => e.id === itemId);
  if (!entry) return null;
  const game = (await loadPart(bookId, entry.part))?.get(itemId);
  return game ? itemOf(entry, game) : null;
}

/** Finds an item by its id alone, looking through the books' lists. */
export async function findUserBookItem(itemId: string): Promise<UserBookItem | null> {
  for (const book of useUserBooksStore.getState().books) {
    const entries = await loadUserBookEntries(book.id);
    if (entries?.some((e) => e.id === itemId)) return loadUserBookItem(book.id, itemId);
  }
  return null;
}

// ---- the store

// Set when the stored books of an earlier version could not be written in this version's keys: the old
// text stays as it is, and nothing may replace it in this run.
let upgradeFailed = false;

/** Writes every book of an earlier version's state into its own keys; the list is written after it by the store. */
async function upgradeStored(stored: unknown): Promise<UserBooksData> {
  try {
    const legacy = readLegacyUserBooks(stored);
    const books: UserBook[] = [];
    for (const book of legacy.books) {
      const prepared = bookRecordsOf(book, legacy.items.filter((i) => i.bookId === book.id));
      await writeBookKeys(prepared);
      books.push(prepared.book);
      setEntries(book.id, prepared.entries);
    }
    return { books, lastItemByBook: legacy.lastItemByBook };
  } catch (error) {
    upgradeFailed = true;
    throw error;
  }
}

const partialize = (s: UserBooksData): UserBooksData => ({ books: s.books, lastItemByBook: s.lastItemByBook });

export const useUserBooksStore = createPersistedStore<UserBooksState, UserBooksData>(
  {
    name: USER_BOOKS_STORE,
    version: USER_BOOKS_VERSION,
    partialize,
    migrate: (stored) => upgradeStored(stored),
    // stored states of this version are checked the same way
    merge: (stored, current) => ({ ...current, ...readUserBooksData(stored) }),
  },
  (set, get) => {
    /** Takes items out of a book: its list, then its parts; the book goes with its last item. */
    const removeEntries = async (bookId: string, gone: (e: UserBookEntry) => boolean) => {
      if (upgradeFailed) return;
      const entries = await loadUserBookEntries(bookId);
      if (!entries) return;
      const keep = entries.filter((e) => !gone(e));
      if (keep.length === entries.length) return;
      if (keep.length === 0) return get().removeBook(bookId);
      await storage.setItem(bookIndexKey(bookId), bookIndexText(keep));
      setEntries(bookId, keep);
      const state = get();
      const books = state.books.map((b) => (b.id === bookId ? { ...b, itemCount: keep.length, updatedAt: Date.now() } : b));
      const lastItemByBook = { ...state.lastItemByBook };
      if (lastItemByBook[bookId] && !keep.some((e) => e.id === lastItemByBook[bookId])) delete lastItemByBook[bookId];
      set({ books, lastItemByBook });
      // the parts that held the items taken out are written again without them
      const goneIds = new Set(entries.filter(gone).map((e) => e.id));
      const kept = new Set(keep.map((e) => e.part));
      for (const part of new Set(entries.filter(gone).map((e) => e.part))) {
        const games = await loadPart(bookId, part);
        if (!games) continue;
        const text = kept.has(part) ? partTextWithout(games, goneIds) : null;
        partCache.delete(bookPartKey(bookId, part));
        await (text ? storage.setItem(bookPartKey(bookId, part), text) : storage.removeItem(bookPartKey(bookId, part))).catch(
          (error: unknown) => console.warn('could not rewrite a part of a user book:', error),
        );
      }
    };

    return {
      books: [],
      lastItemByBook: {},
      addBook: async (prepared) => {
        if (upgradeFailed) throw new Error('the stored books could not be upgraded');
        if (!isHostRuntime() && preparedSize(prepared) > BROWSER_USER_BOOKS_LIMIT) throw new StorageQuotaError();
        const id = prepared.book.id;
        try {
          await writeBookKeys(prepared);
          set({ books: [prepared.book, ...get().books.filter((b) => b.id !== id)] });
          setEntries(id, prepared.entries);
          await saveUserBooksNow();
        } catch (error) {
          if (get().books.some((b) => b.id === id)) set({ books: get().books.filter((b) => b.id !== id) });
          setEntries(id, undefined);
          void removeBookKeys(id, prepared.parts.length);
          throw error;
        }
        return prepared.book;
      },
      removeBook: async (bookId) => {
        if (upgradeFailed) return;
        const state = get();
        if (!state.books.some((b) => b.id === bookId)) return;
        const entries = await loadUserBookEntries(bookId);
        const lastItemByBook = { ...get().lastItemByBook };
        delete lastItemByBook[bookId];
        set({ books: get().books.filter((b) => b.id !== bookId), lastItemByBook });
        setEntries(bookId, undefined);
        forgetParts(bookId);
        try {
          await saveUserBooksNow();
        } catch {
          return; // the list still names the book: its keys must stay
        }
        await removeBookKeys(bookId, entries ? partCountOf(entries) : 0);
      },
      removeItem: async (itemId) => {
        const lists = useUserBookContents.getState().entries;
        const bookId = Object.keys(lists).find((b) => lists[b]?.some((e) => e.id === itemId));
        if (bookId) await removeEntries(bookId, (e) => e.id === itemId);
      },
      removeChapter: async (bookId, path) => {
        if (path.length === 0) return;
        await removeEntries(bookId, (e) => pathStartsWith(chapterPathOf(e), path));
      },
      setLastItem: (bookId, itemId) => {
        if (upgradeFailed) return;
        const state = get();
        if (state.lastItemByBook[bookId] === itemId) return;
        if (!useUserBookContents.getState().entries[bookId]?.some((e) => e.id === itemId)) return;
        set({ lastItemByBook: { ...state.lastItemByBook, [bookId]: itemId } });
      },
    };
  },
);

/**
 * Writes the list of books now and resolves once it is stored; rejects when it could not be stored
 * anywhere (the host's store and the web view's own storage both failed).
 */
export function saveUserBooksNow(): Promise<void> {
  const text = envelopeText(partialize(useUserBooksStore.getState()), USER_BOOKS_VERSION);
  return persistStateStorage.setItem(USER_BOOKS_STORE, text);
}

export function userBookById(books: readonly UserBook[], id: string): UserBook | undefined {
  return books.find((b) => b.id === id);
}

/** The book's items in `sortIndex` order. */
export function userBookItemsOf<T extends Pick<UserBookEntry, 'bookId' | 'sortIndex'>>(items: readonly T[], bookId: string): T[] {
  return items.filter((i) => i.bookId === bookId).sort((a, b) => a.sortIndex - b.sortIndex);
}

/**
 * A book's item list for a screen: undefined while it is read, null when it cannot be; read on first use.
 */
export function useUserBookEntries(bookId: string | undefined): UserBookEntry[] | null | undefined {
  const entries = useUserBookContents((s) => (bookId ? s.entries[bookId] : undefined));
  const known = useUserBooksStore((s) => (bookId ? s.books.some((b) => b.id === bookId) : false));
  const missing = Boolean(bookId) && known && entries === undefined;
  useEffect(() => {
    if (bookId && missing) void loadUserBookEntries(bookId);
  }, [bookId, missing]);
  return entries;
}

/** For tests: forgets every list and part read. */
export function forgetUserBookContents(): void {
  useUserBookContents.setState({ entries: {} });
  pendingLists.clear();
  partCache.clear();
  upgradeFailed = false;
}
