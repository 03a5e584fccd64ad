// Store "user-books": the user's own books, their items and the item last opened in each book.

import {
  compactGameInfo,
  flattenMoveTree,
  moveTreeFromFlat,
  type FlatMoveNode,
  type GameInfo,
  type MoveTreeNode,
} from '../../setup/import';
import {
  StorageQuotaError,
  createPersistedStore,
  envelopeText,
  isHostRuntime,
  persistStateStorage,
} from '../../shell/persistence';
import { chapterPathOf, parseChapterPath, pathStartsWith } from './chapters';
import { uniqueId } from './ids';
import type { DraftItem, UserBook, UserBookItem } from './types';

export const USER_BOOKS_STORE = 'user-books';
export const USER_BOOKS_VERSION = 3;
/** Outside the desktop host (local storage only), a stored state above this many characters is refused. */
export const BROWSER_USER_BOOKS_LIMIT = 1_500_000;

export interface UserBooksData {
  books: UserBook[];
  items: UserBookItem[];
  lastItemByBook: Record<string, string>;
}

export interface UserBooksState extends UserBooksData {
  /** Makes a book of the drafts; null when the title is empty or no draft has a title. */
  createBook: (input: { title: string; drafts: readonly DraftItem[]; now?: number }) => UserBook | null;
  removeBook: (bookId: string) => void;
  removeItem: (itemId: string) => void;
  removeChapter: (bookId: string, path: readonly string[]) => void;
  setLastItem: (bookId: string, itemId: string) => void;
}

/** Keeps only the entries whose book exists and whose item belongs to that book. */
export function pruneUserBookLastItems(
  lastItemByBook: Readonly<Record<string, string>>,
  books: readonly UserBook[],
  items: readonly UserBookItem[],
): Record<string, string> {
  const bookIds = new Set(books.map((b) => b.id));
  const owner = new Map(items.map((i) => [i.id, i.bookId]));
  const out: Record<string, string> = {};
  for (const [bookId, itemId] of Object.entries(lastItemByBook)) {
    if (bookIds.has(bookId) && owner.get(itemId) === bookId) out[bookId] = itemId;
  }
  return out;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const num = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const text = (v: unknown, fallback: string) => (typeof v === 'string' ? v : fallback);

/**
 * A stored state of any version in the current layout. Books and items that are not objects or lack a
 * text id are dropped, and so is a second entry with an id already seen, so that one id always names
 * one book or item.
 */
export function readUserBooksData(stored: unknown): UserBooksData {
  const state = isRecord(stored) ? stored : {};
  const books: UserBook[] = [];
  const bookIds = new Set<string>();
  for (const raw of Array.isArray(state.books) ? state.books : []) {
    if (!isRecord(raw) || typeof raw.id !== 'string' || raw.id === '' || bookIds.has(raw.id)) continue;
    bookIds.add(raw.id);
    books.push({ id: raw.id, title: text(raw.title, '—'), createdAt: num(raw.createdAt, 0), updatedAt: num(raw.updatedAt, 0) });
  }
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
  const last: Record<string, string> = {};
  if (isRecord(state.lastItemByBook)) {
    for (const [bookId, itemId] of Object.entries(state.lastItemByBook)) {
      if (typeof itemId === 'string' && itemId !== '') last[bookId] = itemId;
    }
  }
  return { books, items, lastItemByBook: pruneUserBookLastItems(last, books, items) };
}

/** An item as stored: its move tree as a flat list, since a nested one thousands of moves deep overflows JSON.stringify. */
type StoredUserBookItem = Omit<UserBookItem, 'moveTree'> & { flatTree?: FlatMoveNode[] };
type StoredUserBooksData = Omit<UserBooksData, 'items'> & { items: StoredUserBookItem[] };

// Trees never change once imported, so each is flattened once, not at every write of the store.
const flatTrees = new WeakMap<MoveTreeNode[], FlatMoveNode[]>();

function storedItem(item: UserBookItem): StoredUserBookItem {
  const { moveTree, ...rest } = item;
  if (!moveTree) return rest;
  let flatTree = flatTrees.get(moveTree);
  if (!flatTree) {
    flatTree = flattenMoveTree(moveTree);
    flatTrees.set(moveTree, flatTree);
  }
  return { ...rest, flatTree };
}

const partialize = (s: UserBooksData): StoredUserBooksData => ({
  books: s.books,
  items: s.items.map(storedItem),
  lastItemByBook: s.lastItemByBook,
});

/** What a book's removal of some items leaves: the book touched, or gone with its last item. */
function afterRemoval(state: UserBooksData, bookId: string, items: UserBookItem[], now: number): UserBooksData {
  const remaining = items.some((i) => i.bookId === bookId);
  const books = remaining
    ? state.books.map((b) => (b.id === bookId ? { ...b, updatedAt: now } : b))
    : state.books.filter((b) => b.id !== bookId);
  return { books, items, lastItemByBook: pruneUserBookLastItems(state.lastItemByBook, books, items) };
}

export const useUserBooksStore = createPersistedStore<UserBooksState, StoredUserBooksData>(
  {
    name: USER_BOOKS_STORE,
    version: USER_BOOKS_VERSION,
    partialize,
    migrate: (stored) => partialize(readUserBooksData(stored)),
    // stored states of this version are checked the same way
    merge: (stored, current) => ({ ...current, ...readUserBooksData(stored) }),
  },
  (set, get) => ({
    books: [],
    items: [],
    lastItemByBook: {},
    createBook: ({ title, drafts, now = Date.now() }) => {
      const name = title.trim();
      if (name === '' || drafts.length === 0) return null;
      const state = get();
      const taken = new Set<string>([...state.books.map((b) => b.id), ...state.items.map((i) => i.id)]);
      const book: UserBook = { id: uniqueId('ubook', now, taken), title: name, createdAt: now, updatedAt: now };
      const items: UserBookItem[] = [];
      drafts.forEach((draft, i) => {
        const itemTitle = draft.title.trim();
        if (itemTitle === '') return;
        const item: UserBookItem = {
          id: uniqueId('uitem', now + i, taken),
          bookId: book.id,
          title: itemTitle,
          fen: draft.fen,
          sortIndex: i,
          createdAt: now + i,
        };
        if (draft.uciMoves && draft.uciMoves.length > 0) item.uciMoves = draft.uciMoves;
        if (draft.moveTree && draft.moveTree.length > 0) item.moveTree = draft.moveTree;
        if (draft.gameInfo) item.gameInfo = draft.gameInfo;
        if (draft.chapterPath && draft.chapterPath.length > 0) item.chapterPath = draft.chapterPath;
        items.push(item);
      });
      if (items.length === 0) return null;
      const next = { books: [book, ...state.books], items: [...state.items, ...items], lastItemByBook: state.lastItemByBook };
      if (!isHostRuntime() && envelopeText(partialize(next), USER_BOOKS_VERSION).length > BROWSER_USER_BOOKS_LIMIT) {
        throw new StorageQuotaError();
      }
      set(next);
      return book;
    },
    removeBook: (bookId) => {
      const state = get();
      const books = state.books.filter((b) => b.id !== bookId);
      const items = state.items.filter((i) => i.bookId !== bookId);
      set({ books, items, lastItemByBook: pruneUserBookLastItems(state.lastItemByBook, books, items) });
    },
    removeItem: (itemId) => {
      const state = get();
      const item = state.items.find((i) => i.id === itemId);
      if (!item) return;
      set(afterRemoval(state, item.bookId, state.items.filter((i) => i.id !== itemId), Date.now()));
    },
    removeChapter: (bookId, path) => {
      if (path.length === 0) return;
      const state = get();
      const gone = (i: UserBookItem) => i.bookId === bookId && pathStartsWith(chapterPathOf(i), path);
      if (!state.items.some(gone)) return;
      set(afterRemoval(state, bookId, state.items.filter((i) => !gone(i)), Date.now()));
    },
    setLastItem: (bookId, itemId) => {
      const state = get();
      if (state.lastItemByBook[bookId] === itemId) return;
      if (!state.items.some((i) => i.id === itemId && i.bookId === bookId)) return;
      set({ lastItemByBook: { ...state.lastItemByBook, [bookId]: itemId } });
    },
  }),
);

/**
 * Writes the store's state now and resolves once it is stored; rejects when it could not be stored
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
export function userBookItemsOf(items: readonly UserBookItem[], bookId: string): UserBookItem[] {
  return items.filter((i) => i.bookId === bookId).sort((a, b) => a.sortIndex - b.sortIndex);
}

export function userBookItemById(items: readonly UserBookItem[], id: string): UserBookItem | undefined {
  return items.find((i) => i.id === id);
}
