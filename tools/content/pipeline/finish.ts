// Finishing a source's solution that stops short: from the line's last position our engine plays on (both
// sides, its own choices at depth 18) until the rules see mate, a proof of mate closes the line, or the
// engine's verdict is clear. What the engine adds is marked in the item as its continuation.

import type { MoveTreeNode } from '../../../ui/setup/import';
import type { Cuc, MovePair } from '../../../ui/books/study';
import type { Side } from '../../../ui/board/rules/model';
import { addToNote, type CommentSet, type Phrase } from './comments';
import type { SearchFn } from './engine';
import { proveMate, type MateProof } from './mate';
import { fenOf, firstChoiceUcis, mateMark, playLine, playUci, positionFromFen, type Position } from './record';

/** The depth of every search of a continuation. */
export const FINISH_DEPTH = 18;
/** The longest continuation, in half-moves; a line not decided by then ends with the engine's verdict. */
const MAX_PLIES = 60;
/** A score at least this far from level is a clear advantage; at most DRAWN from level, a draw. */
const CLEAR = 300;
const DRAWN = 30;

export type Verdict = 'red-wins' | 'black-wins' | 'red-advantage' | 'black-advantage' | 'draw';

export interface Continuation {
  /** The engine's half-moves after the source's line (empty when the verdict holds at the line's end). */
  ucis: string[];
  /** Null when the engine's score stays unclear. */
  verdict: Verdict | null;
  /** How the verdict was reached: mate on the board, or the engine's score. */
  how: 'mate' | 'engine';
}

/** The attacker's moves against the longest defence of a proof. */
export function proofMainLine(proof: MateProof): string[] {
  const out = [proof.move];
  const longest = proof.replies.reduce<MateProof['replies'][number] | null>((b, r) => (!b || r.proof.length > b.proof.length ? r : b), null);
  return longest ? [...out, longest.move, ...proofMainLine(longest.proof)] : out;
}

const positionKey = (pos: Position) => fenOf(pos).split(' ').slice(0, 2).join(' ');

/**
 * Plays on from a line's last position to mate or a clear verdict. A level score ends the line at once,
 * unless fewer than `minPlies` half-moves were played (a source that gives the position alone).
 */
export async function finishLine(end: Position, search: SearchFn, minPlies = 0): Promise<Continuation> {
  const ucis: string[] = [];
  const seen = new Set<string>();
  let pos = end;
  let last: { mate: number | null; cp: number | null; side: Side } | null = null;
  for (let ply = 0; ply <= MAX_PLIES; ply++) {
    const mate = mateMark(pos);
    if (mate) return { ucis, verdict: mate, how: 'mate' };
    const key = positionKey(pos);
    if (seen.has(key)) break;
    seen.add(key);
    const answer = await search(fenOf(pos), FINISH_DEPTH);
    last = { mate: answer.mate, cp: answer.cp, side: pos.side };
    if (answer.mate != null && answer.mate > 0 && answer.mate <= 7) {
      const proof = await proveMate(pos, search, { maxMoves: answer.mate, budget: 200 });
      if (proof) {
        const line = [...ucis, ...proofMainLine(proof)];
        const played = playLine(end, line);
        if (played && mateMark(played[played.length - 1].after)) return { ucis: line, verdict: pos.side === 'red' ? 'red-wins' : 'black-wins', how: 'mate' };
      }
    }
    // A level score is a draw as it stands; playing it out proves nothing more.
    if (ply >= minPlies && answer.mate == null && answer.cp != null && Math.abs(answer.cp) <= DRAWN) break;
    if (ply === MAX_PLIES || !answer.bestmove) break;
    const move = playUci(pos, answer.bestmove);
    if (!move) break;
    ucis.push(answer.bestmove);
    pos = move.after;
  }
  const verdict = last ? verdictOf(last) : null;
  // Moves that lead to no clear verdict teach nothing: the line is left as the source has it.
  return { ucis: verdict ? ucis : [], verdict, how: 'engine' };
}

function verdictOf(score: { mate: number | null; cp: number | null; side: Side }): Verdict | null {
  const forRed = (v: number) => (score.side === 'red' ? v : -v);
  if (score.mate != null) return forRed(score.mate) > 0 ? 'red-advantage' : 'black-advantage';
  if (score.cp == null) return null;
  const cp = forRed(score.cp);
  if (cp >= CLEAR) return 'red-advantage';
  if (cp <= -CLEAR) return 'black-advantage';
  return Math.abs(cp) <= DRAWN ? 'draw' : null;
}

/** The source's tree with the continuation after the last move of its first-choice line. */
export function withContinuation(tree: readonly MoveTreeNode[], ucis: readonly string[]): MoveTreeNode[] {
  const tail = ucis.reduceRight<MoveTreeNode[]>((children, uci) => [{ uci, children }], []);
  const extend = (nodes: readonly MoveTreeNode[]): MoveTreeNode[] => {
    if (nodes.length === 0) return tail;
    const [first, ...rest] = nodes;
    return [{ ...first, children: extend(first.children) }, ...rest];
  };
  return extend(tree);
}

/** The position at the end of a tree's first-choice line, or null when it does not replay. */
export function firstLineEnd(fen: string, tree: readonly MoveTreeNode[]): Position | null {
  const start = positionFromFen(fen);
  const moves = playLine(start, firstChoiceUcis(tree));
  if (!moves) return null;
  return moves.length > 0 ? moves[moves.length - 1].after : start;
}

export const CONTINUATION_MARK: Phrase = {
  zh: '引擎续着：原谱至此为止，以下着法由引擎补出。',
  'zh-Hant': '引擎續著：原譜至此為止，以下著法由引擎補出。',
  vi: 'Máy đi tiếp: sách gốc dừng ở đây, các nước từ đây do máy đưa ra.',
  en: "The engine's continuation: the manual stops here; the moves from here on are our engine's.",
};

/** The first words of the mark in each language (the comment rewriter keeps what follows them). */
export const CONTINUATION_START = { zh: '引擎续着：', 'zh-Hant': '引擎續著：', vi: 'Máy đi tiếp:', en: "The engine's continuation:" } as const;

/** The n-th half-move (from 0) of an item's first-choice line: its pair and side. */
export function firstLineHalf(cuc: Cuc, n: number): { pair: MovePair; side: Side } | null {
  let moves = cuc.mainline.moves;
  let footnotes = cuc.mainline.footnotes;
  let count = 0;
  for (let guard = 0; guard < 256; guard++) {
    for (const pair of moves) {
      for (const side of ['red', 'black'] as const) {
        if (!pair[side]) continue;
        if (count === n) return { pair, side };
        count += 1;
      }
    }
    const id = moves[moves.length - 1]?.footnotes?.[0];
    const fn = id != null ? footnotes?.find((f) => f.id === id) : undefined;
    const next = fn?.variants?.[0] ?? (fn?.moves ? { moves: fn.moves, footnotes: fn.footnotes } : undefined);
    if (!next) return null;
    moves = next.moves;
    footnotes = next.footnotes;
  }
  return null;
}

/** Marks the first of the engine's half-moves, the `sourcePlies`-th of the first-choice line. */
export function markContinuation(cuc: Cuc, sourcePlies: number, set: CommentSet): void {
  const at = firstLineHalf(cuc, sourcePlies);
  if (at) addToNote(at.pair, at.side, set, CONTINUATION_MARK);
}

/** The item's description when the engine finished its line: how far the manual goes. */
export function continuationDescription(sourcePlies: number, enginePlies: number): Phrase {
  if (sourcePlies === 0)
    return {
      zh: `原谱只有局面，${enginePlies}着均为引擎着法（深度${FINISH_DEPTH}）。`,
      'zh-Hant': `原譜只有局面，${enginePlies}著均為引擎著法（深度${FINISH_DEPTH}）。`,
      vi: `Sách gốc chỉ cho thế cờ; cả ${enginePlies} nước do máy đi (độ sâu ${FINISH_DEPTH}).`,
      en: `The manual gives the position only; all ${enginePlies} half-moves are our engine's (depth ${FINISH_DEPTH}).`,
    };
  return {
    zh: `原谱着法${sourcePlies}着，其后${enginePlies}着为引擎续着（深度${FINISH_DEPTH}）。`,
    'zh-Hant': `原譜著法${sourcePlies}著，其後${enginePlies}著為引擎續著（深度${FINISH_DEPTH}）。`,
    vi: `Sách gốc có ${sourcePlies} nước, ${enginePlies} nước sau đó do máy đi tiếp (độ sâu ${FINISH_DEPTH}).`,
    en: `The manual gives ${sourcePlies} half-moves; the ${enginePlies} after them are our engine's continuation (depth ${FINISH_DEPTH}).`,
  };
}

/** The description of a variation the engine made where the manual gives none. */
export function variationDescription(sourcePlies: number, enginePlies: number): Phrase {
  return {
    zh: `原谱此局无变着。前${sourcePlies}着依原谱，其后防守方改走引擎所选的另一应着，${enginePlies}着均为引擎着法（深度${FINISH_DEPTH}）。`,
    'zh-Hant': `原譜此局無變著。前${sourcePlies}著依原譜，其後防守方改走引擎所選的另一應著，${enginePlies}著均為引擎著法（深度${FINISH_DEPTH}）。`,
    vi: `Sách gốc không có biến cho thế này. ${sourcePlies} nước đầu theo sách; sau đó bên phòng thủ đi nước đỡ khác do máy chọn, cả ${enginePlies} nước từ đó do máy đi (độ sâu ${FINISH_DEPTH}).`,
    en: `The manual gives no variation here. The first ${sourcePlies} half-moves are the manual's; then the defender makes another reply, chosen by our engine, and all ${enginePlies} half-moves from there are the engine's (depth ${FINISH_DEPTH}).`,
  };
}
