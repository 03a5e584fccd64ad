// The comment shown with a half-move: Red's half shows its pair's note, Black's its black note, and the
// pair's comment stands in when the other side's note is absent.

import type { Side } from '../../board/rules/model';
import type { Cuc, MovePair } from './cuc';
import type { FrameStack } from './frames';
import type { ResolvedLine } from './resolve';
import { tryResolve } from './resolve';

export type CommentField = 'note' | 'blackNote' | 'comment';

interface HalfRef {
  pair: MovePair;
  index: number;
  side: Side;
}

/** The pair and side of the step-th half-move of a line (Red before Black in each pair). */
function halfAt(moves: readonly MovePair[], step: number): HalfRef | null {
  if (step <= 0) return null;
  let n = 0;
  for (let index = 0; index < moves.length; index++) {
    const pair = moves[index];
    for (const side of ['red', 'black'] as const) {
      const notation = side === 'red' ? pair.red : pair.black;
      if (typeof notation !== 'string' || notation === '') continue;
      n++;
      if (n === step) return { pair, index, side };
    }
  }
  return null;
}

/** Which field of a pair supplies the comment of one side's half-move, or null. */
export function commentFieldFor(pair: MovePair, side: Side): CommentField | null {
  const has = (v: string | undefined) => typeof v === 'string' && v.trim() !== '';
  if (side === 'red') {
    if (has(pair.note)) return 'note';
    return !has(pair.blackNote) && has(pair.comment) ? 'comment' : null;
  }
  if (has(pair.blackNote)) return 'blackNote';
  return !has(pair.note) && has(pair.comment) ? 'comment' : null;
}

export interface FloatingComment {
  text: string;
  field: CommentField;
  side: Side;
  pairIndex: number;
}

/**
 * The comment of the step-th half-move of a resolved line. When `lastHalfSide` is given (no choice is
 * shown), the half-move must be of that side: a position frozen by a bad half-move shows no comment.
 */
export function floatingCommentForStack(
  line: ResolvedLine,
  step: number,
  lastHalfSide?: Side | null,
): FloatingComment | null {
  const half = halfAt(line.moves, step);
  if (!half) return null;
  if (lastHalfSide !== undefined && half.side !== lastHalfSide) return null;
  const field = commentFieldFor(half.pair, half.side);
  if (!field) return null;
  const text = (half.pair[field] ?? '').trim();
  return text ? { text, field, side: half.side, pairIndex: half.index } : null;
}

/**
 * The same half-move's comment read from the item as delivered (before translation), from the field the
 * shown comment came from; the input of the spoken comment.
 */
export function originalFloatingCommentForStack(
  original: Cuc,
  gameIndex: number,
  stack: FrameStack,
  step: number,
  shown: FloatingComment | null,
): string | null {
  if (!shown) return null;
  const line = tryResolve(original, gameIndex, stack);
  const half = line ? halfAt(line.moves, step) : null;
  const text = half ? (half.pair[shown.field] ?? '').trim() : '';
  return text || null;
}
