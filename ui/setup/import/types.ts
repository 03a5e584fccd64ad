// Shared shapes of imported records: the variation tree, the header data, an importer's result and the rows
// that the file layer hands to the screens that save them.

import type { Board, Side } from '../../board/rules/model';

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

/**
 * What kind of trouble an import met:
 * - "unknown_layout": the bytes are not a layout the reader knows (wrong signature, a piece table that
 *   cannot be decoded);
 * - "version_not_supported": a known format in a version this reader cannot read (`version` says which);
 * - "damaged": the file or a record in it is cut short or its data does not hold together;
 * - "bad_position": a start position that cannot be read (a missing king, two pieces on one square, a bad FEN);
 * - "no_game": nothing that could be imported (no game in the text, a game without any readable move);
 * - "line_stopped": a move that could not be read or played ended its line (`ply`, `moveNumber`, `side`,
 *   `moveText`, `variation` say where);
 * - "too_large": the file is above the size the importer reads;
 * - "unreadable": the file could not be read at all;
 * - "skipped": a file of a picked folder that was not read (`reason` says why).
 */
export type ImportProblemKind =
  | 'unknown_layout'
  | 'version_not_supported'
  | 'damaged'
  | 'bad_position'
  | 'no_game'
  | 'line_stopped'
  | 'too_large'
  | 'unreadable'
  | 'skipped';

/**
 * Why a file of a picked folder was not read: not a record file (by its extension), a link (never
 * followed), not a regular file, not readable, too deep in the folder, or past the number of entries the
 * listing looks at.
 */
export type SkipReason = 'not_a_record' | 'link' | 'not_a_file' | 'unreadable' | 'too_deep' | 'too_many';

/** One problem an import met, for the import screen to list. */
export interface ImportProblem {
  kind: ImportProblemKind;
  /**
   * Whether the game (or position) it concerns was still imported: true for a line that stopped in a game
   * that was kept with the moves before the stop; false for what was counted in invalidCount.
   */
  imported: boolean;
  /** skipped: why the file was not read. */
  reason?: SkipReason;
  /** The file's name as picked (set by the file layer). */
  fileName?: string;
  /** The 1-based place of the game in a file that holds several (PGN, CCBridge library). */
  game?: number;
  /** The 1-based line of a FEN list. */
  line?: number;
  /** The game's title, when it has one. */
  title?: string;
  /** version_not_supported: the version number the file gives. */
  version?: number;
  /** line_stopped: the 1-based half-move, counted from the start position, that could not be read or played. */
  ply?: number;
  /** line_stopped: the move number as a record writes it ("12." for both sides' twelfth move). */
  moveNumber?: number;
  /** line_stopped: the side whose move it was. */
  side?: Side;
  /** line_stopped: the move as written in the file, for text formats. */
  moveText?: string;
  /** line_stopped: true when the stopped line is a variation, false for the main line. */
  variation?: boolean;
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
  /** Lines of this game that stopped at a move that could not be read or played; absent when none did. */
  problems?: ImportProblem[];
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
  /** The game's stopped lines (as on `ImportedGame`), with the file's name; absent when there are none. */
  problems?: ImportProblem[];
}

export type ImportFailureReason = 'cancelled' | 'read' | 'empty' | 'none_valid';

/**
 * The result of a pick. problems lists, in file order, everything behind invalidCount and every line that
 * stopped in an imported game; it is absent when there is nothing to report.
 */
export type ImportPickResult =
  | { ok: true; rows: ImportRow[]; invalidCount: number; problems?: ImportProblem[] }
  | { ok: false; reason: ImportFailureReason; invalidCount?: number; problems?: ImportProblem[] };
