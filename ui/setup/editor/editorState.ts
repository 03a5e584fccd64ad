// The position editor's state and its pure reducer: trays, erasing, moving pieces, board replacement,
// orientation and the shown message. Kings never leave the board: they move within their palace and are
// never erased, covered or replaced.

import {
  type Board,
  type Coord,
  type Piece,
  type PieceType,
  type Side,
  cloneBoard,
  emptyBoard,
  getSquare,
  initialBoard,
  normalizeBoard,
  pieceOf,
  samePiece,
  setSquare,
} from '../../board/rules/model';
import { boardToFen } from '../../board/rules/fen';
import {
  type SetupIssueCode,
  isLegalSetupSquare,
  legalSetupSquaresFor,
  remainingPieceSlots,
  resolveSetupSideToMove,
  setupPlacementErrorCode,
  validateCustomPosition,
} from '../../board/rules/setup';

export type EditorSelection =
  | { kind: 'tray'; piece: Piece }
  | { kind: 'board'; coord: Coord }
  | { kind: 'erase' }
  | null;

export interface EditorState {
  board: Board;
  selection: EditorSelection;
  flipped: boolean;
  mirrored: boolean;
  errorCode: SetupIssueCode | null;
  /** Raised by every edit of the board made by hand (not by a replacement). */
  edits: number;
}

export type EditorAction =
  | { type: 'tray'; piece: Piece }
  | { type: 'erase' }
  | { type: 'square'; coord: Coord }
  | { type: 'replace'; board: Board }
  | { type: 'flip' }
  | { type: 'mirror' }
  | { type: 'setError'; code: SetupIssueCode | null };

/** The two kings alone on the e-file. */
export function twoKingsBoard(): Board {
  const board = emptyBoard();
  setSquare(board, 4, 0, pieceOf('Tg', 'red'));
  setSquare(board, 4, 9, pieceOf('Tg', 'black'));
  return board;
}

export function initialEditorState(): EditorState {
  return { board: twoKingsBoard(), selection: null, flipped: false, mirrored: false, errorCode: null, edits: 0 };
}

/** The standard opening position as an editor board. */
export function openingBoard(): Board {
  return initialBoard();
}

function countOf(board: Board, type: PieceType, side: Side): number {
  let n = 0;
  for (let row = 0; row < 10; row++)
    for (let col = 0; col < 9; col++) {
      const p = getSquare(board, col, row);
      if (p && p.type === type && p.side === side) n += 1;
    }
  return n;
}

function edited(state: EditorState, board: Board, selection: EditorSelection): EditorState {
  return { ...state, board, selection, errorCode: null, edits: state.edits + 1 };
}

function placementError(piece: Piece, coord: Coord): SetupIssueCode {
  return setupPlacementErrorCode(piece, coord.col, coord.row) ?? 'too_many_pieces';
}

function pressSquare(state: EditorState, coord: Coord): EditorState {
  const { board, selection } = state;
  const target = getSquare(board, coord.col, coord.row);
  if (selection?.kind === 'erase') {
    if (!target) return state;
    if (target.type === 'Tg' && countOf(board, 'Tg', target.side) <= 1) return state;
    const next = cloneBoard(board);
    setSquare(next, coord.col, coord.row, null);
    return edited(state, next, selection);
  }
  if (selection?.kind === 'tray') {
    const piece = selection.piece;
    const left = remainingPieceSlots(board)[piece.side][piece.type];
    const same = samePiece(target, piece);
    if (left <= 0 && !same) return { ...state, selection: null, errorCode: 'too_many_pieces' };
    if (target?.type === 'Tg') return { ...state, selection: { kind: 'board', coord }, errorCode: null };
    if (isLegalSetupSquare(piece, coord.col, coord.row)) {
      const next = cloneBoard(board);
      setSquare(next, coord.col, coord.row, pieceOf(piece.type, piece.side));
      return edited(state, next, !same && left <= 1 ? null : selection);
    }
    return { ...state, errorCode: placementError(piece, coord) };
  }
  if (selection?.kind === 'board') {
    const from = selection.coord;
    if (from.col === coord.col && from.row === coord.row) return { ...state, selection: null, errorCode: null };
    const moving = getSquare(board, from.col, from.row);
    if (!moving) return { ...state, selection: null };
    if (target?.type === 'Tg' && moving.type !== 'Tg') return { ...state, selection: { kind: 'board', coord } };
    if (isLegalSetupSquare(moving, coord.col, coord.row)) {
      // a king never covers the other king: it may only move onto an empty square or a non-king
      if (moving.type === 'Tg' && target?.type === 'Tg') return { ...state, selection: { kind: 'board', coord } };
      const next = cloneBoard(board);
      setSquare(next, from.col, from.row, null);
      setSquare(next, coord.col, coord.row, moving);
      return edited(state, next, null);
    }
    return { ...state, errorCode: placementError(moving, coord) };
  }
  if (target) return { ...state, selection: { kind: 'board', coord }, errorCode: null };
  return state;
}

export function editorReducer(state: EditorState, action: EditorAction): EditorState {
  switch (action.type) {
    case 'tray': {
      const { piece } = action;
      if (remainingPieceSlots(state.board)[piece.side][piece.type] <= 0) return state;
      const again = state.selection?.kind === 'tray' && samePiece(state.selection.piece, piece);
      return { ...state, selection: again ? null : { kind: 'tray', piece: pieceOf(piece.type, piece.side) }, errorCode: null };
    }
    case 'erase':
      return { ...state, selection: state.selection?.kind === 'erase' ? null : { kind: 'erase' } };
    case 'square':
      return pressSquare(state, action.coord);
    case 'replace':
      return { ...state, board: normalizeBoard(action.board), selection: null, errorCode: null };
    case 'flip':
      return { ...state, flipped: !state.flipped };
    case 'mirror':
      return { ...state, mirrored: !state.mirrored };
    case 'setError':
      return { ...state, errorCode: action.code };
  }
}

// ---- derived values ----

export function selectedSquare(state: EditorState): Coord | null {
  return state.selection?.kind === 'board' ? state.selection.coord : null;
}

export function trayPiece(state: EditorState): Piece | null {
  return state.selection?.kind === 'tray' ? state.selection.piece : null;
}

/** Target markers for a selected king, advisor or elephant (their squares are few); none otherwise. */
export function legalTargets(state: EditorState): Coord[] {
  const square = selectedSquare(state);
  const piece = trayPiece(state) ?? (square ? getSquare(state.board, square.col, square.row) : null);
  if (!piece || (piece.type !== 'Tg' && piece.type !== 'S' && piece.type !== 'T')) return [];
  return legalSetupSquaresFor(piece);
}

// ---- checks used by save and play ----

/** Null when the position may be saved and played, else the one code to show. */
export function validateSetup(board: Board): SetupIssueCode | null {
  const side = resolveSetupSideToMove(board);
  if (!side.ok) return 'both_in_check';
  const result = validateCustomPosition(board, side.side);
  if (result.ok) return null;
  return result.errors[0]?.code ?? 'missing_king';
}

/** The FEN of the position with the side that must move, or null when both kings are in check. */
export function setupFen(board: Board): string | null {
  const side = resolveSetupSideToMove(board);
  return side.ok ? boardToFen(board, side.side, 1) : null;
}
