// Material in an exchange: piece values and the static exchange evaluation of a square, played out with the
// rules' legal moves (so pins, cannon screens and facing kings count), each side trying every piece that can
// take back (a cannon's screen changes as the pieces go, so the cheapest taker is not always the best) and
// stopping when taking back no longer pays.

import { isMoveLegalForPlay } from '../../../ui/board/rules/legality';
import { cloneBoard, getSquare, otherSide, setSquare, type Board, type Coord, type PieceType, type Side } from '../../../ui/board/rules/model';

/** Piece values in pawns. A difference below one pawn counts as even. */
export const VALUE: Record<PieceType, number> = { X: 9, M: 4, P: 4.5, C: 1, T: 2, S: 2, Tg: 100 };

/** Whether two sums of material are even (less than a pawn apart). */
export const even = (a: number, b: number) => Math.abs(a - b) < 1;

/**
 * What the side to move gains at best by capturing on the square and letting the exchange run there:
 * 0 when no capture pays (or none is legal).
 */
export function exchangeGain(board: Board, side: Side, sq: Coord): number {
  const target = getSquare(board, sq.col, sq.row);
  if (!target || target.side === side) return 0;
  let best = 0;
  // The pieces that can take on the square: each one's move there checked alone (cheaper than every legal move).
  for (let row = 0; row < board.length; row++) {
    for (let col = 0; col < board[row].length; col++) {
      const p = board[row][col];
      if (!p || p.side !== side || !isMoveLegalForPlay(board, { col, row }, sq, side).ok) continue;
      const next = cloneBoard(board);
      setSquare(next, sq.col, sq.row, p);
      setSquare(next, col, row, null);
      best = Math.max(best, VALUE[target.type] - exchangeGain(next, otherSide(side), sq));
    }
  }
  return best;
}

/** The material of one side on a board, the king left out. */
export function material(board: Board, side: Side): number {
  let sum = 0;
  for (const row of board) for (const p of row) if (p && p.side === side && p.type !== 'Tg') sum += VALUE[p.type];
  return sum;
}
