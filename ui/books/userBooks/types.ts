// The records of the user's own books: a book, its items (imported games) and the drafts an import makes.

import type { GameInfo, MoveTreeNode } from '../../setup/import';

export interface UserBook {
  id: string;
  title: string;
  createdAt: number;
  updatedAt: number;
  /** How many items the book holds. */
  itemCount: number;
}

export interface UserBookItem {
  id: string;
  bookId: string;
  title: string;
  /** The start position. */
  fen: string;
  /** The game's moves when it has no move tree. */
  uciMoves?: string[];
  moveTree?: MoveTreeNode[];
  gameInfo?: GameInfo;
  /** Chapter and sub-chapter names, outermost first; absent = the book's top level. */
  chapterPath?: string[];
  /** Order within the book (gaps possible). */
  sortIndex: number;
  createdAt: number;
}

/** One game of an import, ready to become an item. */
export interface DraftItem {
  title: string;
  fen: string;
  uciMoves?: string[];
  moveTree?: MoveTreeNode[];
  gameInfo?: GameInfo;
  chapterPath?: string[];
}
