// Applying moves, game states and the replay of a book line of move pairs.

import { boardFromFen } from './fen';
import { REASON, isMoveLegal, noPieceReason } from './legality';
import {
  type Board,
  type Coord,
  type GameMove,
  type GameState,
  type MoveCheck,
  type Piece,
  type Side,
  cloneBoard,
  getSquare,
  initialBoard,
  isOnBoard,
  otherSide,
  setSquare,
} from './model';
import { applyNotation } from './notation';

export type ApplyFromToResult =
  | { ok: true; newBoard: Board; piece: Piece; captured?: Piece }
  | { ok: false; reason: string };

/** A from-to pair as book lines store it: [[fromCol, fromRow], [toCol, toRow]]. */
export type FromToPair = [[number, number], [number, number]];

/** The fields of a numbered line entry that the replay reads. */
export interface ReplayMovePair {
  step: number;
  red?: string | null;
  black?: string | null;
  redFromTo?: FromToPair | null;
  blackFromTo?: FromToPair | null;
}

export interface ReplayEntry {
  step: number;
  side: Side;
  notation: string;
  /** The state after this half-move (unchanged when it failed). */
  state: GameState;
  move?: GameMove;
  error?: string;
}

/** The `isMoveLegal` verdict; when ok, moves the piece on the given board in place. */
export function applyValidatedMove(board: Board, from: Coord, to: Coord, side: Side): MoveCheck {
  const check = isMoveLegal(board, from, to, side);
  if (check.ok) {
    const piece = getSquare(board, from.col, from.row);
    setSquare(board, to.col, to.row, piece);
    setSquare(board, from.col, from.row, null);
  }
  return check;
}

/**
 * Moves a piece on a copy without testing the movement rules or the turn: for data that was checked when
 * it was made. A destination off the board is refused, so a piece never drops off the board.
 */
export function applyFromTo(board: Board, from: Coord, to: Coord): ApplyFromToResult {
  const piece = getSquare(board, from.col, from.row);
  if (!piece) return { ok: false, reason: noPieceReason(from.col, from.row) };
  if (!isOnBoard(to.col, to.row)) return { ok: false, reason: REASON.toOffBoard };
  const target = getSquare(board, to.col, to.row);
  if (target && target.side === piece.side) return { ok: false, reason: 'Quân đích cùng bên' };
  const newBoard = cloneBoard(board);
  newBoard[to.row][to.col] = piece;
  newBoard[from.row][from.col] = null;
  return target ? { ok: true, newBoard, piece, captured: target } : { ok: true, newBoard, piece };
}

export function freshGameState(): GameState {
  return { board: initialBoard(), capturedRed: [], capturedBlack: [], moves: [], sideToMove: 'red' };
}

/**
 * The state of a FEN with empty capture lists and moves; Black moves when the second field is "b". An empty
 * or unreadable FEN gives the fresh game (after a console warning). No king or piece count is checked.
 */
export function gameStateFromFen(fen: string | null | undefined): GameState {
  if (!fen || !String(fen).trim()) return freshGameState();
  let board: Board;
  try {
    board = boardFromFen(fen);
  } catch (err) {
    console.warn('FEN parse lỗi, fallback initial board:', err);
    return freshGameState();
  }
  const side: Side = String(fen).trim().split(/\s+/)[1] === 'b' ? 'black' : 'red';
  return { board, capturedRed: [], capturedBlack: [], moves: [], sideToMove: side };
}

export function nextSideToMove(state: GameState): Side {
  const last = state.moves.length > 0 ? state.moves[state.moves.length - 1] : undefined;
  return last ? otherSide(last.side) : (state.sideToMove ?? 'red');
}

function pairToMove(pair: unknown): { from: Coord; to: Coord } | null {
  if (!Array.isArray(pair) || pair.length < 2) return null;
  const [a, b] = pair as unknown[];
  if (!Array.isArray(a) || !Array.isArray(b)) return null;
  const [fc, fr] = a as unknown[];
  const [tc, tr] = b as unknown[];
  if (![fc, fr, tc, tr].every((n) => typeof n === 'number' && Number.isInteger(n))) return null;
  return { from: { col: fc as number, row: fr as number }, to: { col: tc as number, row: tr as number } };
}

/**
 * A state of a replay: its moves are the first `count` of the line's moves, copied only when read, so
 * that a replay of n half-moves takes time in proportion to n, not n².
 */
function replayState(state: GameState, board: Board, move: GameMove, played: GameMove[]): GameState {
  played.push(move);
  const count = played.length;
  const next = { board, capturedRed: state.capturedRed, capturedBlack: state.capturedBlack } as GameState;
  if (move.captured) {
    // A captured Red piece was taken by Black, and the other way round.
    if (move.captured.side === 'red') next.capturedRed = [...state.capturedRed, move.captured];
    else next.capturedBlack = [...state.capturedBlack, move.captured];
  } else {
    next.capturedRed = [...state.capturedRed];
    next.capturedBlack = [...state.capturedBlack];
  }
  let moves: GameMove[] | undefined;
  Object.defineProperty(next, 'moves', {
    enumerable: true,
    configurable: true,
    get: () => (moves ??= played.slice(0, count)),
    set: (value: GameMove[]) => {
      moves = value;
    },
  });
  return next;
}

/**
 * Replays a line: for each pair the red half, then the black half, each only when it has a notation text.
 * The from-to pair is applied first, the notation text when there is none or it fails. A failed half keeps
 * the state and carries the reason; the replay goes on, and callers stop at the first error.
 */
export function replay(startState: GameState, movePairs: readonly ReplayMovePair[]): ReplayEntry[] {
  let state: GameState = {
    board: startState.board,
    capturedRed: [...startState.capturedRed],
    capturedBlack: [...startState.capturedBlack],
    moves: [...startState.moves],
  };
  if (startState.moves.length === 0 && startState.sideToMove) state.sideToMove = startState.sideToMove;

  const played: GameMove[] = [...startState.moves];
  const entries: ReplayEntry[] = [];
  for (const pair of movePairs) {
    const halves: [Side, string | null | undefined, FromToPair | null | undefined][] = [
      ['red', pair.red, pair.redFromTo],
      ['black', pair.black, pair.blackFromTo],
    ];
    for (const [side, notation, fromTo] of halves) {
      if (typeof notation !== 'string' || notation === '') continue;
      const coords = pairToMove(fromTo);
      let applied = false;
      if (coords) {
        const res = applyFromTo(state.board, coords.from, coords.to);
        if (res.ok) {
          const move: GameMove = { side, notation, piece: res.piece, from: coords.from, to: coords.to };
          if (res.captured) move.captured = res.captured;
          state = replayState(state, res.newBoard, move, played);
          entries.push({ step: pair.step, side, notation, state, move });
          applied = true;
        }
      }
      if (applied) continue;
      const res = applyNotation(state.board, notation, side);
      if (res.ok) {
        state = replayState(state, res.newBoard, res.move, played);
        entries.push({ step: pair.step, side, notation, state, move: res.move });
      } else {
        entries.push({ step: pair.step, side, notation, state, error: res.reason });
      }
    }
  }
  return entries;
}
