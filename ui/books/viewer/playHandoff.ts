// The hand-off from the viewer to play against the engine: the position shown as a FEN and the title.

import { boardToFen } from '../../board/rules/fen';
import { nextSideToMove } from '../../board/rules/game';
import type { Board, GameState } from '../../board/rules/model';
import type { BranchChoice } from '../study';

export function buildPlayParamsFromState(state: GameState, title: string): { fen: string; title: string } {
  return { fen: boardToFen(state.board, nextSideToMove(state)), title };
}

/**
 * The state handed over: while choices are shown at a branch point, that board with the current captured
 * pieces, no moves, and the side of the first choice to move; otherwise the position shown.
 */
export function handoffState(state: GameState, branchPoint: Board | null, choices: readonly BranchChoice[]): GameState {
  if (!branchPoint || choices.length === 0) return state;
  return {
    board: branchPoint,
    capturedRed: state.capturedRed,
    capturedBlack: state.capturedBlack,
    moves: [],
    sideToMove: choices[0].move.side,
  };
}

export function playHref(params: { fen: string; title: string }): string {
  return `/play?${new URLSearchParams(params).toString()}`;
}
