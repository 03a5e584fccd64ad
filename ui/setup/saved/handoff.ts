// The hand-off from a saved or edited position to play and game review. Everything that goes into a route
// is rebuilt from its parsed form: the FEN from the board and side it names, the moves from their squares,
// so stored text never reaches another screen or the engine as it was stored.

import type { Board, Side } from '../../board/rules/model';
import { boardFromFen, boardToFen } from '../../board/rules/fen';
import { moveToUci, parseUciMove } from '../../board/rules/uci';
import { validateCustomPosition } from '../../board/rules/setup';
import type { MoveTreeNode } from '../import/types';

export interface ReadablePosition {
  board: Board;
  side: Side;
  /** The FEN written anew from the board and side (move number 1). */
  fen: string;
}

/** The board and side of a stored FEN when it is readable and a legal position to play, else null. */
export function readablePosition(fen: unknown): ReadablePosition | null {
  if (typeof fen !== 'string') return null;
  const fields = fen.trim().split(/\s+/);
  const sideField = fields[1];
  if (sideField !== 'w' && sideField !== 'b') return null;
  let board: Board;
  try {
    board = boardFromFen(fields[0]);
  } catch {
    return null;
  }
  const side: Side = sideField === 'b' ? 'black' : 'red';
  if (!validateCustomPosition(board, side).ok) return null;
  return { board, side, fen: boardToFen(board, side, 1) };
}

function cleanMove(text: unknown): string | null {
  if (typeof text !== 'string' || !/^[a-i][0-9][a-i][0-9]$/.test(text.trim())) return null;
  const move = parseUciMove(text.trim());
  return move ? moveToUci(move.from, move.to) : null;
}

/** The moves written anew from their squares, up to the first that cannot be read. */
export function cleanUciMoves(moves: readonly unknown[] | null | undefined): string[] {
  const out: string[] = [];
  for (const m of moves ?? []) {
    const clean = cleanMove(m);
    if (clean == null) break;
    out.push(clean);
  }
  return out;
}

/** The tree written anew; a node whose move cannot be read is dropped with the line below it. */
export function cleanMoveTree(nodes: readonly unknown[] | null | undefined): MoveTreeNode[] {
  const out: MoveTreeNode[] = [];
  for (const n of Array.isArray(nodes) ? nodes : []) {
    if (typeof n !== 'object' || n === null) continue;
    const { uci, children, comment } = n as { uci?: unknown; children?: unknown; comment?: unknown };
    const clean = cleanMove(uci);
    if (clean == null) continue;
    const node: MoveTreeNode = { uci: clean, children: cleanMoveTree(Array.isArray(children) ? children : []) };
    if (typeof comment === 'string') node.comment = comment;
    out.push(node);
  }
  return out;
}

function withQuery(path: string, params: [string, string][]): string {
  return `${path}?${new URLSearchParams(params).toString()}`;
}

/** Play against the engine from a position. */
export function playRoute(fen: string, title: string): string {
  return withQuery('/play', [
    ['fen', fen],
    ['title', title],
  ]);
}

export interface ReviewRouteInput {
  fen: string;
  moves: readonly string[];
  title: string;
  savedId?: string | null;
  tree?: readonly MoveTreeNode[] | null;
}

/** Game review of a position with moves: the saved id when there is one, else the tree itself as JSON. */
export function reviewRoute(input: ReviewRouteInput): string {
  const params: [string, string][] = [
    ['fen', input.fen],
    ['moves', input.moves.join(' ')],
    ['title', input.title],
  ];
  if (input.savedId) params.push(['savedId', input.savedId]);
  else if (input.tree && input.tree.length > 0) params.push(['tree', JSON.stringify(input.tree)]);
  return withQuery('/game-review', params);
}

/**
 * Where "Play" of the saved-positions screen leads: review when the position carries moves, else play;
 * null when the stored FEN is unreadable or not a legal position (the button is then disabled).
 */
export function savedPositionPlayRoute(p: {
  id: string;
  fen: string;
  title: string;
  uciMoves?: readonly unknown[];
  moveTree?: readonly unknown[];
}): string | null {
  const pos = readablePosition(p.fen);
  if (!pos) return null;
  const moves = cleanUciMoves(p.uciMoves);
  const tree = cleanMoveTree(p.moveTree);
  if (moves.length > 0 || tree.length > 0) return reviewRoute({ fen: pos.fen, moves, title: p.title, savedId: p.id });
  return playRoute(pos.fen, p.title);
}
