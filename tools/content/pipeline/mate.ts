// Proofs of forced mates. The engine only proposes the attacker's moves; the proof itself is made with the
// board's rules: after each proposed move every legal reply of the defender is tried, and the claim stands
// only when each of them is answered by a proven mate in fewer moves, down to a position where the
// defender has no legal move (a loss in xiangqi, checked or not).

import type { MoveTreeNode } from '../../../ui/setup/import';
import { hasLegalMove, isInCheck, legalMovesFor } from '../../../ui/board/rules/legality';
import { cloneBoard, getSquare, otherSide, setSquare } from '../../../ui/board/rules/model';
import { moveToUci } from '../../../ui/board/rules/uci';
import type { SearchFn } from './engine';
import { fenOf, playUci, type Position } from './record';

export interface MateProof {
  /** The attacker's move. */
  move: string;
  /** Every legal reply with its proof; empty when the move mates. */
  replies: { move: string; proof: MateProof }[];
  /** Moves of the attacker to mate against the best defence (1: this move mates). */
  length: number;
  /** Whether this move and every attacker move below it give check. */
  allChecks: boolean;
}

export interface ProveOptions {
  /** Longest mate tried, in the attacker's moves. */
  maxMoves: number;
  /** Engine searches allowed for one proof; the proof fails when they run out. */
  budget: number;
  /** Positions the rules may examine for one proof (optional); the proof fails when they run out. */
  maxNodes?: number;
  /**
   * Plies added for a second search when the first one finds no mate short enough (optional): the engine's
   * pruning can miss a mate at the nominal depth. Each search counts against the budget.
   */
  retryDepth?: number;
}

function legalUcis(pos: Position): string[] {
  return legalMovesFor(pos.board, pos.side).map((m) => moveToUci(m.from, m.to));
}

/** A move that mates at once, found by the rules alone. */
function mateInOne(pos: Position): MateProof | null {
  for (const m of legalMovesFor(pos.board, pos.side)) {
    const board = cloneBoard(pos.board);
    setSquare(board, m.to.col, m.to.row, getSquare(board, m.from.col, m.from.row));
    setSquare(board, m.from.col, m.from.row, null);
    const defender = otherSide(pos.side);
    if (!hasLegalMove(board, defender)) {
      return { move: moveToUci(m.from, m.to), replies: [], length: 1, allChecks: isInCheck(board, defender) };
    }
  }
  return null;
}

export async function proveMate(start: Position, search: SearchFn, options: ProveOptions): Promise<MateProof | null> {
  let calls = 0;
  let nodes = 0;
  const memo = new Map<string, MateProof | null>();
  const attack = async (pos: Position, n: number): Promise<MateProof | null> => {
    const key = `${fenOf(pos)}#${n}`;
    if (memo.has(key)) return memo.get(key) ?? null;
    if (options.maxNodes != null && ++nodes > options.maxNodes) return null;
    const quick = mateInOne(pos);
    if (quick || n <= 1) {
      memo.set(key, quick);
      return quick;
    }
    if (++calls > options.budget) return null;
    const depth = Math.min(2 * n + 1, 19);
    let answer = await search(fenOf(pos), depth);
    const misses = (a: typeof answer) => !a.bestmove || a.mate == null || a.mate <= 0 || a.mate > n;
    if (misses(answer) && options.retryDepth) {
      if (++calls > options.budget) return null;
      answer = await search(fenOf(pos), depth + options.retryDepth);
    }
    if (misses(answer) || !answer.bestmove || answer.mate == null) {
      memo.set(key, null);
      return null;
    }
    const played = playUci(pos, answer.bestmove);
    if (!played) return null;
    const replies: MateProof['replies'] = [];
    let length = 0;
    let allChecks = isInCheck(played.after.board, played.after.side);
    for (const reply of legalUcis(played.after)) {
      const r = playUci(played.after, reply);
      if (!r) return null;
      const proof = await attack(r.after, Math.min(n - 1, answer.mate - 1));
      if (!proof) {
        memo.set(key, null);
        return null;
      }
      replies.push({ move: reply, proof });
      length = Math.max(length, proof.length + 1);
      allChecks &&= proof.allChecks;
    }
    const result = { move: answer.bestmove, replies, length: length || 1, allChecks };
    memo.set(key, result);
    return result;
  };
  const firstDepth = Math.min(2 * options.maxMoves + 1, 19);
  let first = await search(fenOf(start), firstDepth);
  calls += 1;
  const quick = mateInOne(start);
  if (quick) return quick;
  if ((first.mate == null || first.mate <= 0 || first.mate > options.maxMoves) && options.retryDepth) {
    first = await search(fenOf(start), firstDepth + options.retryDepth);
    calls += 1;
  }
  if (first.mate == null || first.mate <= 0 || first.mate > options.maxMoves) return null;
  return attack(start, first.mate);
}

/** The defence that lasts longest (ties: the first in the rules' order). */
function longestReply(proof: MateProof) {
  return proof.replies.reduce<MateProof['replies'][number] | null>((best, r) => (!best || r.proof.length > best.proof.length ? r : best), null);
}

/**
 * The proof as a move tree: the longest defence is the main line; at the first reply, other defences that
 * last as long (or one move less) are kept as alternatives, up to `alternatives` of them.
 */
export function proofTree(proof: MateProof, alternatives = 2, top = true): MoveTreeNode[] {
  const best = longestReply(proof);
  if (!best) return [{ uci: proof.move, children: [] }];
  const others = top
    ? proof.replies
        .filter((r) => r !== best && r.proof.length >= best.proof.length - 1 && r.proof.length > 0)
        .sort((a, b) => b.proof.length - a.proof.length)
        .slice(0, alternatives)
    : [];
  const replyNode = (r: MateProof['replies'][number]): MoveTreeNode => ({ uci: r.move, children: proofTree(r.proof, alternatives, false) });
  return [{ uci: proof.move, children: [best, ...others].map(replyNode) }];
}

/** Counts the positions a proof covers (attacker moves checked). */
export function proofSize(proof: MateProof): number {
  return 1 + proof.replies.reduce((n, r) => n + proofSize(r.proof), 0);
}
