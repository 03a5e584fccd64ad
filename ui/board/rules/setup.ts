// Validation of positions that did not arise from play (set up by hand, recognised from a photo, imported
// or typed as FEN): where each piece may stand, how many of each a side may have, facing kings, check, and
// the side to move of such a position.

import { boardFromFen } from './fen';
import { isInCheck, kingsFaceEachOther } from './legality';
import { type Board, type Coord, type Piece, type PieceType, type Side, SIDES, getSquare, isInPalace, isOnBoard } from './model';

export const MAX_PIECE_COUNT: Readonly<Record<PieceType, number>> = { Tg: 1, S: 2, T: 2, M: 2, X: 2, P: 2, C: 5 };

export type SetupIssueCode =
  | 'king_outside_palace'
  | 'advisor_wrong_side'
  | 'advisor_not_diagonal'
  | 'advisor_outside_palace'
  | 'elephant_across_river'
  | 'pawn_wrong_file'
  | 'pawn_illegal_square'
  | 'pawn_wrong_side'
  | 'missing_king'
  | 'too_many_kings'
  | 'too_many_pieces'
  | 'kings_facing'
  | 'opponent_in_check'
  | 'both_in_check'
  | 'invalid_fen';

export interface SetupIssue {
  code: SetupIssueCode;
  side?: Side;
  /** Present only with "too_many_pieces". */
  type?: PieceType;
}

export type SetupValidation = { ok: true } | { ok: false; errors: SetupIssue[] };

export type SideToMoveResolution = { ok: true; side: Side } | { ok: false; code: 'both_in_check' };

const pts = (list: [number, number][]): readonly Coord[] => Object.freeze(list.map(([col, row]) => ({ col, row })));

export const ADVISOR_POINTS: Readonly<Record<Side, readonly Coord[]>> = {
  red: pts([[3, 0], [5, 0], [4, 1], [3, 2], [5, 2]]),
  black: pts([[3, 9], [5, 9], [4, 8], [3, 7], [5, 7]]),
};

export const ELEPHANT_POINTS: Readonly<Record<Side, readonly Coord[]>> = {
  red: pts([[2, 0], [6, 0], [0, 2], [4, 2], [8, 2], [2, 4], [6, 4]]),
  black: pts([[2, 9], [6, 9], [0, 7], [4, 7], [8, 7], [2, 5], [6, 5]]),
};

const inList = (list: readonly Coord[], col: number, row: number) => list.some((p) => p.col === col && p.row === row);

/** An even column on rows 3-4 (Red) or 5-6 (Black). */
export function isPawnHomeSquare(col: number, row: number, side: Side): boolean {
  if (!isOnBoard(col, row) || col % 2 !== 0) return false;
  return side === 'red' ? row === 3 || row === 4 : row === 5 || row === 6;
}

/** Any square across the river, or a home square. */
export function isLegalPawnSquare(col: number, row: number, side: Side): boolean {
  if (!isOnBoard(col, row)) return false;
  const crossed = side === 'red' ? row >= 5 : row <= 4;
  return crossed || isPawnHomeSquare(col, row, side);
}

export function isLegalSetupSquare(piece: Piece, col: number, row: number): boolean {
  if (!isOnBoard(col, row)) return false;
  switch (piece.type) {
    case 'Tg':
      return isInPalace(col, row, piece.side);
    case 'S':
      return inList(ADVISOR_POINTS[piece.side], col, row);
    case 'T':
      return inList(ELEPHANT_POINTS[piece.side], col, row);
    case 'C':
      return isLegalPawnSquare(col, row, piece.side);
    default:
      return true;
  }
}

export function legalSetupSquaresFor(piece: Piece): Coord[] {
  switch (piece.type) {
    case 'Tg': {
      const rows = piece.side === 'red' ? [0, 1, 2] : [7, 8, 9];
      return rows.flatMap((row) => [3, 4, 5].map((col) => ({ col, row })));
    }
    case 'S':
      return ADVISOR_POINTS[piece.side].map((p) => ({ ...p }));
    case 'T':
      return ELEPHANT_POINTS[piece.side].map((p) => ({ ...p }));
    default: {
      const out: Coord[] = [];
      for (let row = 0; row < 10; row++) {
        for (let col = 0; col < 9; col++) if (isLegalSetupSquare(piece, col, row)) out.push({ col, row });
      }
      return out;
    }
  }
}

/** Null when the square is legal for the piece, else the issue code for that piece type. */
export function setupPlacementErrorCode(piece: Piece, col: number, row: number): SetupIssueCode | null {
  if (isLegalSetupSquare(piece, col, row)) return null;
  const other: Side = piece.side === 'red' ? 'black' : 'red';
  switch (piece.type) {
    case 'Tg':
      return 'king_outside_palace';
    case 'S':
      if (inList(ADVISOR_POINTS[other], col, row)) return 'advisor_wrong_side';
      if (isInPalace(col, row, piece.side)) return 'advisor_not_diagonal';
      return 'advisor_outside_palace';
    case 'T':
      return 'elephant_across_river';
    case 'C': {
      const homeRow = piece.side === 'red' ? row === 3 || row === 4 : row === 5 || row === 6;
      return homeRow && col % 2 === 1 ? 'pawn_wrong_file' : 'pawn_illegal_square';
    }
    default:
      return null;
  }
}

function countPieces(board: Board): Record<Side, Record<PieceType, number>> {
  const zero = (): Record<PieceType, number> => ({ Tg: 0, S: 0, T: 0, M: 0, X: 0, P: 0, C: 0 });
  const counts = { red: zero(), black: zero() };
  for (let row = 0; row < 10; row++) {
    for (let col = 0; col < 9; col++) {
      const p = getSquare(board, col, row);
      if (p && Object.hasOwn(MAX_PIECE_COUNT, p.type)) counts[p.side][p.type] += 1;
    }
  }
  return counts;
}

/** For each side, how many more of each type may be placed (never below 0). */
export function remainingPieceSlots(board: Board): Record<Side, Record<PieceType, number>> {
  const counts = countPieces(board);
  const left = (side: Side) => {
    const out = { ...MAX_PIECE_COUNT } as Record<PieceType, number>;
    for (const type of Object.keys(out) as PieceType[]) out[type] = Math.max(0, MAX_PIECE_COUNT[type] - counts[side][type]);
    return out;
  };
  return { red: left('red'), black: left('black') };
}

/** The side in check must move: Black when only Black is in check, Red otherwise; both in check is an error. */
export function resolveSetupSideToMove(board: Board): SideToMoveResolution {
  const red = isInCheck(board, 'red');
  const black = isInCheck(board, 'black');
  if (red && black) return { ok: false, code: 'both_in_check' };
  return { ok: true, side: black ? 'black' : 'red' };
}

const COUNTED_TYPES: readonly PieceType[] = ['S', 'T', 'M', 'X', 'P', 'C'];

export function validateCustomPosition(board: Board, sideToMove?: Side | null): SetupValidation {
  const errors: SetupIssue[] = [];
  for (let row = 0; row < 10; row++) {
    for (let col = 0; col < 9; col++) {
      const p = getSquare(board, col, row);
      if (!p) continue;
      const code = setupPlacementErrorCode(p, col, row);
      if (code) errors.push({ code, side: p.side });
    }
  }
  const counts = countPieces(board);
  for (const side of SIDES) {
    if (counts[side].Tg === 0) errors.push({ code: 'missing_king', side });
    else if (counts[side].Tg > 1) errors.push({ code: 'too_many_kings', side });
    for (const type of COUNTED_TYPES) {
      if (counts[side][type] > MAX_PIECE_COUNT[type]) errors.push({ code: 'too_many_pieces', side, type });
    }
  }
  if (kingsFaceEachOther(board)) errors.push({ code: 'kings_facing' });
  if (sideToMove && counts.red.Tg === 1 && counts.black.Tg === 1) {
    const waiting: Side = sideToMove === 'red' ? 'black' : 'red';
    if (isInCheck(board, waiting)) errors.push({ code: 'opponent_in_check', side: waiting });
  }
  return errors.length === 0 ? { ok: true } : { ok: false, errors };
}

/** Validation of a FEN handed to the engine: an unreadable FEN or side field gives "invalid_fen". */
export function validateFenForEngine(fen: string): SetupValidation {
  const text = String(fen ?? '').trim();
  const invalid: SetupValidation = { ok: false, errors: [{ code: 'invalid_fen' }] };
  if (!text) return invalid;
  let board: Board;
  try {
    board = boardFromFen(text);
  } catch {
    return invalid;
  }
  const field = text.split(/\s+/)[1];
  if (field !== 'w' && field !== 'b') return invalid;
  return validateCustomPosition(board, field === 'w' ? 'red' : 'black');
}
