// Game-end adjudication: the draw after 120 plies without a capture, the draw by threefold repetition and
// the loss by perpetual check, with the repetition bookkeeping that play uses to avoid a third repetition.

import { isInCheck, legalMovesFor } from './legality';
import {
  type Board,
  type BoardMove,
  type Coord,
  type Side,
  FEN_LETTER,
  cloneBoard,
  getSquare,
  otherSide,
  setSquare,
} from './model';

/** Plies (half-moves) without a capture after which the game is drawn. */
export const SIXTY_MOVE_PLIES = 120;

/** "w|" or "b|" for the side to move, then one character per square, rows 0-9, columns 0-8. */
export type PositionKey = string;

export type RulesVerdict =
  | { kind: 'draw'; reason: 'sixtyMove' }
  | { kind: 'draw'; reason: 'repetition' }
  | { kind: 'perpetualLoss'; loser: Side }
  | null;

export type PositionCounts = Map<PositionKey, number>;

export function positionKey(board: Board, sideToMove: Side): PositionKey {
  let key = sideToMove === 'red' ? 'w|' : 'b|';
  for (let row = 0; row < 10; row++) {
    for (let col = 0; col < 9; col++) {
      const p = getSquare(board, col, row);
      if (!p) key += '.';
      else key += p.side === 'red' ? FEN_LETTER[p.type].toUpperCase() : FEN_LETTER[p.type];
    }
  }
  return key;
}

/** Moves whatever stands on from to to, without any test; reports whether to was occupied. */
function playRaw(board: Board, move: BoardMove): boolean {
  const captured = getSquare(board, move.to.col, move.to.row) !== null;
  if (move.from.col === move.to.col && move.from.row === move.to.row) return captured;
  const piece = getSquare(board, move.from.col, move.from.row);
  setSquare(board, move.to.col, move.to.row, piece);
  setSquare(board, move.from.col, move.from.row, null);
  return captured;
}

interface HistoryEntry {
  key: PositionKey;
  sideToMove: Side;
  inCheck: boolean;
}

export function adjudicateRules(startBoard: Board, sideToMove: Side, moves: readonly BoardMove[]): RulesVerdict {
  const board = cloneBoard(startBoard);
  let side = sideToMove;
  const history: HistoryEntry[] = [{ key: positionKey(board, side), sideToMove: side, inCheck: isInCheck(board, side) }];
  let quiet = 0;
  for (const move of moves) {
    const captured = playRaw(board, move);
    side = otherSide(side);
    quiet = captured ? 0 : quiet + 1;
    history.push({ key: positionKey(board, side), sideToMove: side, inCheck: isInCheck(board, side) });
  }
  if (quiet >= SIXTY_MOVE_PLIES) return { kind: 'draw', reason: 'sixtyMove' };

  const lastKey = history[history.length - 1].key;
  const occurrences: number[] = [];
  history.forEach((entry, i) => {
    if (entry.key === lastKey) occurrences.push(i);
  });
  if (occurrences.length < 3) return null;

  const first = occurrences[occurrences.length - 3];
  const made: Record<Side, number> = { red: 0, black: 0 };
  const allChecks: Record<Side, boolean> = { red: true, black: true };
  for (let i = first + 1; i < history.length; i++) {
    const mover = otherSide(history[i].sideToMove);
    made[mover] += 1;
    if (!history[i].inCheck) allChecks[mover] = false;
  }
  const redPerpetual = made.red > 0 && allChecks.red;
  const blackPerpetual = made.black > 0 && allChecks.black;
  if (redPerpetual !== blackPerpetual) return { kind: 'perpetualLoss', loser: redPerpetual ? 'red' : 'black' };
  return { kind: 'draw', reason: 'repetition' };
}

/** How often each position has occurred, the start position included. */
export function positionCounts(startBoard: Board, sideToMove: Side, moves: readonly BoardMove[]): PositionCounts {
  const board = cloneBoard(startBoard);
  let side = sideToMove;
  const counts: PositionCounts = new Map();
  const bump = () => {
    const key = positionKey(board, side);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  };
  bump();
  for (const move of moves) {
    playRaw(board, move);
    side = otherSide(side);
    bump();
  }
  return counts;
}

/** True when the position after the move, with the other side to move, has occurred at least twice. */
export function wouldRepeatThirdTime(counts: PositionCounts, board: Board, from: Coord, to: Coord, side: Side): boolean {
  if (!getSquare(board, from.col, from.row)) return false;
  const after = cloneBoard(board);
  playRaw(after, { from, to });
  return (counts.get(positionKey(after, otherSide(side))) ?? 0) >= 2;
}

/** The legal moves that would not make a third occurrence; null when none or all of them would. */
export function nonRepeatingMoves(counts: PositionCounts, board: Board, side: Side): BoardMove[] | null {
  const legal = legalMovesFor(board, side);
  const kept = legal.filter((m) => !wouldRepeatThirdTime(counts, board, m.from, m.to, side));
  if (kept.length === legal.length || kept.length === 0) return null;
  return kept;
}
