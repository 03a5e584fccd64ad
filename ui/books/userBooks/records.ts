// How user books lie in the key-value store. "user-books" holds only the list of books and the item
// last opened in each; a book's items (titles, chapters, headers) lie under a key of the book's own, and
// its games' moves in parts of about PART_CHARS characters. Opening a book reads its list, opening an item
// reads one part, and neither rewrites anything but the small list of books.

// The tree helpers only: the importers (and their tables) load with the screens that import records.
import { compactGameInfo, flattenMoveTree, moveTreeFromFlat, type FlatMoveNode } from '../../setup/import/tree';
import type { GameInfo, MoveTreeNode } from '../../setup/import/types';
import { parseChapterPath } from './chapters';
import { uniqueId } from './ids';
import type { DraftItem, UserBook, UserBookItem } from './types';

/** A part holds games until it reaches about this many characters (a longer game has a part alone). */
export const PART_CHARS = 256 * 1024;
/** The version of a book's own keys (its item list and its parts). */
export const BOOK_RECORD_VERSION = 1;

/** An item as a book's list keeps it: everything but the game itself, and the part that holds the game. */
export interface UserBookEntry {
  id: string;
  bookId: string;
  title: string;
  sortIndex: number;
  createdAt: number;
  chapterPath?: string[];
  /** The headers without the opening comment (which lies with the game: it can be long). */
  gameInfo?: GameInfo;
  part: number;
}

/** A game as a part keeps it: its tree as a flat list (a nested one thousands of moves deep overflows JSON). */
export interface StoredGame {
  fen: string;
  uciMoves?: string[];
  flatTree?: FlatMoveNode[];
  openingComment?: string;
}

/** A book ready to be stored: its record, its items' list and the texts of its keys. */
export interface PreparedBook {
  book: UserBook;
  entries: UserBookEntry[];
  /** The text of the book's item list. */
  index: string;
  /** The texts of the book's parts, part n at index n. */
  parts: string[];
}

/** A key-value key made of an id: the id itself when it is made of safe characters, else its UTF-16 units in hex. */
export function keyPart(id: string): string {
  if (/^[A-Za-z0-9_-]{1,120}$/.test(id)) return id;
  let hex = '';
  for (let i = 0; i < id.length && hex.length < 240; i++) hex += id.charCodeAt(i).toString(16).padStart(4, '0');
  return `x${hex}`;
}

export const bookIndexKey = (bookId: string) => `user-book.${keyPart(bookId)}`;
export const bookPartKey = (bookId: string, part: number) => `user-book.${keyPart(bookId)}.${part}`;

const envelope = (stateJson: string) => `{"state":${stateJson},"version":${BOOK_RECORD_VERSION}}`;

function storedGame(item: Pick<UserBookItem, 'fen' | 'uciMoves' | 'moveTree' | 'gameInfo'>): StoredGame {
  const game: StoredGame = { fen: item.fen };
  if (item.uciMoves && item.uciMoves.length > 0) game.uciMoves = item.uciMoves;
  if (item.moveTree && item.moveTree.length > 0) game.flatTree = flattenMoveTree(item.moveTree);
  if (item.gameInfo?.openingComment) game.openingComment = item.gameInfo.openingComment;
  return game;
}

function entryOf(item: UserBookItem, part: number): UserBookEntry {
  const entry: UserBookEntry = { id: item.id, bookId: item.bookId, title: item.title, sortIndex: item.sortIndex, createdAt: item.createdAt, part };
  if (item.chapterPath && item.chapterPath.length > 0) entry.chapterPath = item.chapterPath;
  if (item.gameInfo) {
    const { openingComment: _, ...rest } = item.gameInfo;
    if (Object.keys(rest).length > 0) entry.gameInfo = rest;
  }
  return entry;
}

/** The item list's text of a book. */
export function bookIndexText(entries: readonly UserBookEntry[]): string {
  return envelope(JSON.stringify({ items: entries }));
}

/** A part's text of games already written as JSON. */
function partText(games: ReadonlyArray<[string, string]>): string {
  return envelope(`{"games":{${games.map(([id, json]) => `${JSON.stringify(id)}:${json}`).join(',')}}}`);
}

/** The texts of a book's keys for its items; each game is turned into text once. */
export function bookRecordsOf(book: UserBook, items: readonly UserBookItem[]): PreparedBook {
  const entries: UserBookEntry[] = [];
  const parts: string[] = [];
  let current: Array<[string, string]> = [];
  let size = 0;
  for (const item of items) {
    const json = JSON.stringify(storedGame(item));
    if (current.length > 0 && size + json.length > PART_CHARS) {
      parts.push(partText(current));
      current = [];
      size = 0;
    }
    current.push([item.id, json]);
    size += json.length;
    entries.push(entryOf(item, parts.length));
  }
  if (current.length > 0) parts.push(partText(current));
  return { book: { ...book, itemCount: entries.length }, entries, index: bookIndexText(entries), parts };
}

/**
 * A new book of the drafts (the drafts with an empty title are left out), ready to be stored; null when the
 * title is empty or no draft has a title. `taken` holds the ids in use.
 */
export function prepareBook(input: { title: string; drafts: readonly DraftItem[]; now: number; taken?: Iterable<string> }): PreparedBook | null {
  const name = input.title.trim();
  if (name === '' || input.drafts.length === 0) return null;
  const { now } = input;
  const taken = new Set<string>(input.taken ?? []);
  const book: UserBook = { id: uniqueId('ubook', now, taken), title: name, createdAt: now, updatedAt: now, itemCount: 0 };
  const items: UserBookItem[] = [];
  input.drafts.forEach((draft, i) => {
    const itemTitle = draft.title.trim();
    if (itemTitle === '') return;
    const item: UserBookItem = { id: uniqueId('uitem', now + i, taken), bookId: book.id, title: itemTitle, fen: draft.fen, sortIndex: i, createdAt: now + i };
    if (draft.uciMoves && draft.uciMoves.length > 0) item.uciMoves = draft.uciMoves;
    if (draft.moveTree && draft.moveTree.length > 0) item.moveTree = draft.moveTree;
    if (draft.gameInfo) item.gameInfo = draft.gameInfo;
    if (draft.chapterPath && draft.chapterPath.length > 0) item.chapterPath = draft.chapterPath;
    items.push(item);
  });
  if (items.length === 0) return null;
  return bookRecordsOf(book, items);
}

/** The characters a prepared book's keys take. */
export function preparedSize(prepared: PreparedBook): number {
  return prepared.parts.reduce((sum, p) => sum + p.length, prepared.index.length);
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const num = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

function stateOf(text: string): Record<string, unknown> {
  const value: unknown = JSON.parse(text);
  if (!isRecord(value) || !isRecord(value.state)) throw new Error('not a book record');
  return value.state;
}

/** A book's item list from its text; entries that are not well formed are left out. Throws on a text that is not one. */
export function readBookIndex(bookId: string, text: string): UserBookEntry[] {
  const state = stateOf(text);
  const out: UserBookEntry[] = [];
  const seen = new Set<string>();
  for (const raw of Array.isArray(state.items) ? state.items : []) {
    if (!isRecord(raw) || typeof raw.id !== 'string' || raw.id === '' || seen.has(raw.id)) continue;
    seen.add(raw.id);
    const entry: UserBookEntry = {
      id: raw.id,
      bookId,
      title: typeof raw.title === 'string' ? raw.title : '—',
      sortIndex: num(raw.sortIndex, out.length),
      createdAt: num(raw.createdAt, 0),
      part: Math.max(0, Math.floor(num(raw.part, 0))),
    };
    const path = parseChapterPath(raw.chapterPath, undefined);
    if (path) entry.chapterPath = path;
    const info = isRecord(raw.gameInfo) ? compactGameInfo(raw.gameInfo as Partial<Record<keyof GameInfo, unknown>>) : undefined;
    if (info) entry.gameInfo = info;
    out.push(entry);
  }
  return out;
}

/** A part's games by item id, as stored. Throws on a text that is not a part. */
export function readBookPart(text: string): Map<string, StoredGame> {
  const state = stateOf(text);
  const out = new Map<string, StoredGame>();
  if (!isRecord(state.games)) return out;
  for (const [id, raw] of Object.entries(state.games)) {
    if (!isRecord(raw)) continue;
    const game: StoredGame = { fen: typeof raw.fen === 'string' ? raw.fen : '' };
    if (Array.isArray(raw.uciMoves)) game.uciMoves = raw.uciMoves.filter((m): m is string => typeof m === 'string');
    if (Array.isArray(raw.flatTree)) game.flatTree = raw.flatTree as FlatMoveNode[];
    if (typeof raw.openingComment === 'string' && raw.openingComment !== '') game.openingComment = raw.openingComment;
    out.set(id, game);
  }
  return out;
}

/** The text of a part after some of its games were taken out; null when none is left. */
export function partTextWithout(games: ReadonlyMap<string, StoredGame>, gone: ReadonlySet<string>): string | null {
  const kept = [...games].filter(([id]) => !gone.has(id)).map(([id, game]): [string, string] => [id, JSON.stringify(game)]);
  return kept.length > 0 ? partText(kept) : null;
}

/** The whole item: its entry and its game. */
export function itemOf(entry: UserBookEntry, game: StoredGame): UserBookItem {
  const item: UserBookItem = { id: entry.id, bookId: entry.bookId, title: entry.title, fen: game.fen, sortIndex: entry.sortIndex, createdAt: entry.createdAt };
  if (game.uciMoves && game.uciMoves.length > 0) item.uciMoves = game.uciMoves;
  const tree: MoveTreeNode[] = game.flatTree ? moveTreeFromFlat(game.flatTree) : [];
  if (tree.length > 0) item.moveTree = tree;
  const info = compactGameInfo({ ...entry.gameInfo, openingComment: game.openingComment });
  if (info) item.gameInfo = info;
  if (entry.chapterPath) item.chapterPath = entry.chapterPath;
  return item;
}
