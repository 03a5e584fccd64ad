// Shared shapes of imported records: the variation tree, the header data, an importer's result and the rows
// that the file layer hands to the screens that save them.

import type { Board } from '../../board/rules/model';

/**
 * One move of an imported game. At every level the first child is the main line and later children are
 * alternatives, in file order. The comment is the text that follows the move in the file.
 */
export interface MoveTreeNode {
  uci: string;
  children: MoveTreeNode[];
  comment?: string;
}

/** Header data of an imported game; every field is a cleaned, non-empty text. */
export interface GameInfo {
  event?: string;
  site?: string;
  date?: string;
  round?: string;
  red?: string;
  black?: string;
  result?: string;
  /** The comment that stands before the first move. */
  openingComment?: string;
}

/** What an importer returns for one game. */
export interface ImportedGame {
  /** The start position (halfmove 0, move number 1). */
  fen: string;
  board: Board;
  title?: string;
  gameInfo?: GameInfo;
  /** The main line: the first-child chain of the tree. */
  uciMoves: string[];
  moveTree: MoveTreeNode[];
  /** XQF only: the file's version byte. */
  version?: number;
}

/** One position or game ready to be saved. */
export interface ImportRow {
  id: string;
  title: string;
  fen: string;
  board: Board;
  uciMoves?: string[];
  moveTree?: MoveTreeNode[];
  gameInfo?: GameInfo;
  /** Folder names from the picked folder (its own name first) down to the file; absent for single files. */
  groupPath?: string[];
  /** Only for games of a CCBridge library: the library file's title. */
  fileChapter?: string;
}

export type ImportFailureReason = 'cancelled' | 'read' | 'empty' | 'none_valid';

export type ImportPickResult =
  | { ok: true; rows: ImportRow[]; invalidCount: number }
  | { ok: false; reason: ImportFailureReason; invalidCount?: number };
