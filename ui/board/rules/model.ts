// Board and piece model shared by every screen: pieces, boards, squares, moves and game states.
//
// Board layout: board[row][col], 10 rows of 9 cells. Row 0 is Red's back rank, row 9 Black's; column 0 is
// the left-most file seen from Red's side. Red's half is rows 0-4, Black's rows 5-9.

export type Side = 'red' | 'black';

/** Piece codes are Vietnamese initials: Tướng, Sĩ, Tượng, Mã, Xe, Pháo, Tốt. */
export type PieceType = 'Tg' | 'S' | 'T' | 'M' | 'X' | 'P' | 'C';

export interface Piece {
  readonly type: PieceType;
  readonly side: Side;
}

export type Cell = Piece | null;
export type Board = Cell[][];

export interface Coord {
  col: number;
  row: number;
}

export interface BoardMove {
  from: Coord;
  to: Coord;
}

export type NotationFlag = 'check' | 'captureAdvisor';

/** One played half-move. */
export interface GameMove {
  side: Side;
  notation: string;
  piece: Piece;
  from: Coord;
  to: Coord;
  captured?: Piece;
  flags?: NotationFlag[];
}

export interface GameState {
  board: Board;
  /** Red pieces taken by Black, in the order taken. */
  capturedRed: Piece[];
  /** Black pieces taken by Red, in the order taken. */
  capturedBlack: Piece[];
  moves: GameMove[];
  /** Meaningful only while `moves` is empty. */
  sideToMove?: Side;
}

export type MoveCheck =
  | { ok: true; from: Coord; to: Coord; captured?: Piece }
  | { ok: false; reason: string };

export const BOARD_ROWS = 10;
export const BOARD_COLS = 9;

export const PIECE_TYPES: readonly PieceType[] = ['Tg', 'S', 'T', 'M', 'X', 'P', 'C'];
export const SIDES: readonly Side[] = ['red', 'black'];

/** FEN letter (lower case) of each piece type. */
export const FEN_LETTER: Readonly<Record<PieceType, string>> = {
  Tg: 'k',
  S: 'a',
  T: 'b',
  M: 'n',
  X: 'r',
  P: 'c',
  C: 'p',
};

/** Piece type of each lower-case FEN letter. */
export const TYPE_OF_FEN_LETTER: Readonly<Record<string, PieceType>> = {
  k: 'Tg',
  a: 'S',
  b: 'T',
  n: 'M',
  r: 'X',
  c: 'P',
  p: 'C',
};

const SHARED_PIECES = new Map<string, Piece>();
for (const side of SIDES) {
  for (const type of PIECE_TYPES) SHARED_PIECES.set(`${side}:${type}`, Object.freeze({ type, side }));
}

/**
 * The one shared piece object of a type and side (keyed "{side}:{type}"). Other producers may make equal
 * copies, so pieces are always compared with `samePiece`, never by identity.
 */
export function pieceOf(type: PieceType, side: Side): Piece {
  const piece = SHARED_PIECES.get(`${side}:${type}`);
  if (!piece) throw new Error(`unknown piece ${side}:${type}`);
  return piece;
}

/** Pieces are equal when their type and side are; null equals only null. */
export function samePiece(a: Piece | null | undefined, b: Piece | null | undefined): boolean {
  if (!a || !b) return !a && !b;
  return a.type === b.type && a.side === b.side;
}

export function otherSide(side: Side): Side {
  return side === 'red' ? 'black' : 'red';
}

export function isOnBoard(col: number, row: number): boolean {
  return Number.isInteger(col) && Number.isInteger(row) && col >= 0 && col <= 8 && row >= 0 && row <= 9;
}

function emptyRow(): Cell[] {
  return [null, null, null, null, null, null, null, null, null];
}

export function emptyBoard(): Board {
  const board: Board = [];
  for (let r = 0; r < BOARD_ROWS; r++) board.push(emptyRow());
  return board;
}

const BACK_RANK: readonly PieceType[] = ['X', 'M', 'T', 'S', 'Tg', 'S', 'T', 'M', 'X'];

/** The initial position: new rows on every call, shared pieces. */
export function initialBoard(): Board {
  const board = emptyBoard();
  for (const side of SIDES) {
    const back = side === 'red' ? 0 : 9;
    const cannons = side === 'red' ? 2 : 7;
    const pawns = side === 'red' ? 3 : 6;
    for (let c = 0; c < 9; c++) board[back][c] = pieceOf(BACK_RANK[c], side);
    board[cannons][1] = pieceOf('P', side);
    board[cannons][7] = pieceOf('P', side);
    for (let c = 0; c < 9; c += 2) board[pawns][c] = pieceOf('C', side);
  }
  return board;
}

function isPieceLike(value: unknown): value is Piece {
  if (!value || typeof value !== 'object') return false;
  const v = value as { type?: unknown; side?: unknown };
  return (v.side === 'red' || v.side === 'black') && typeof v.type === 'string' && v.type in FEN_LETTER;
}

/**
 * A copy of exactly 10 rows of 9 cells: a missing or malformed input becomes an empty board, a missing row
 * an empty row, a missing cell empty. Rows are new; pieces are shared.
 */
export function normalizeBoard(board: unknown): Board {
  const out = emptyBoard();
  if (!Array.isArray(board)) return out;
  for (let r = 0; r < BOARD_ROWS; r++) {
    const row: unknown = board[r];
    if (!Array.isArray(row)) continue;
    for (let c = 0; c < BOARD_COLS; c++) {
      const cell: unknown = row[c];
      if (isPieceLike(cell)) out[r][c] = cell;
    }
  }
  return out;
}

export function cloneBoard(board: Board): Board {
  return normalizeBoard(board);
}

/** True when the board is exactly 10 rows of 9 cells (the fast paths rely on it). */
export function isWellFormedBoard(board: unknown): board is Board {
  if (!Array.isArray(board) || board.length !== BOARD_ROWS) return false;
  for (let r = 0; r < BOARD_ROWS; r++) {
    const row: unknown = board[r];
    if (!Array.isArray(row) || row.length !== BOARD_COLS) return false;
  }
  return true;
}

export function getSquare(board: Board, col: number, row: number): Piece | null {
  if (!isOnBoard(col, row)) return null;
  const cells = board?.[row];
  if (!Array.isArray(cells)) return null;
  return cells[col] ?? null;
}

/** Changes the board in place; ignores squares outside the board; creates a missing row. */
export function setSquare(board: Board, col: number, row: number, piece: Piece | null): void {
  if (!isOnBoard(col, row)) return;
  if (!Array.isArray(board[row])) board[row] = emptyRow();
  board[row][col] = piece;
}

/** Each side numbers the files 1-9 from its own right. */
export function fileToCol(file: number, side: Side): number {
  return side === 'red' ? 9 - file : file - 1;
}

export function colToFile(col: number, side: Side): number {
  return side === 'red' ? 9 - col : col + 1;
}

/** Every piece of the type and side on the column of the file, in ascending row order. */
export function findPiecesOnFile(board: Board, type: PieceType, side: Side, file: number): Coord[] {
  const col = fileToCol(file, side);
  const found: Coord[] = [];
  if (col < 0 || col > 8) return found;
  for (let row = 0; row < BOARD_ROWS; row++) {
    const p = getSquare(board, col, row);
    if (p && p.type === type && p.side === side) found.push({ col, row });
  }
  return found;
}

export function isInPalace(col: number, row: number, side: Side): boolean {
  if (col < 3 || col > 5) return false;
  return side === 'red' ? row >= 0 && row <= 2 : row >= 7 && row <= 9;
}
