// The parameters of the /play route that other screens hand over: a position as FEN (with the side to
// move) and an optional title.

import { boardToFen } from '../../board/rules/fen';
import { nextSideToMove } from '../../board/rules/game';
import type { GameState } from '../../board/rules/model';

export interface PlayParams {
  fen: string;
  title?: string;
}

/** The board of a game state with the side that moves next. */
export function buildPlayParamsFromState(state: GameState, title?: string): PlayParams {
  const params: PlayParams = { fen: boardToFen(state.board, nextSideToMove(state)) };
  if (title) params.title = title;
  return params;
}

/** "/play?fen=…&title=…" */
export function playHref(params: PlayParams): string {
  const query = new URLSearchParams({ fen: params.fen });
  if (params.title) query.set('title', params.title);
  return `/play?${query.toString()}`;
}
