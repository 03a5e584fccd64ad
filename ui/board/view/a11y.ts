import type { Board, Coord } from '../rules/model';
import { boardT } from '../shellDeps';

function sameSquare(a: Coord | null | undefined, b: Coord): boolean {
  return a != null && a.col === b.col && a.row === b.row;
}

/** Accessible name of one square: its piece (or emptiness), file and rank, selection or target. */
export function squareAccessibilityLabel(
  board: Board,
  coord: Coord,
  selectedSquare: Coord | null | undefined,
  legalTargets: readonly Coord[],
): string {
  const file = coord.col + 1;
  const rank = 10 - coord.row;
  const piece = board[coord.row]?.[coord.col] ?? null;
  const base = piece
    ? boardT('board.squarePiece', {
        side: boardT(piece.side === 'red' ? 'play.sideRed' : 'play.sideBlack'),
        piece: boardT(`board.pieceName.${piece.type}`),
        file,
        rank,
      })
    : boardT('board.squareEmpty', { file, rank });
  if (sameSquare(selectedSquare, coord)) return boardT('board.squareSelected', { base });
  if (legalTargets.some((t) => sameSquare(t, coord))) return boardT('board.squareLegal', { base });
  return base;
}

/** The hint read out for a board that takes square clicks. */
export function boardAccessibilityHint(interactive: boolean, hasSquarePress: boolean): string | undefined {
  return interactive && hasSquarePress ? boardT('board.squareHint') : undefined;
}
