// The defence in the classical mate problems: a line that ends in mate claims that the attacker wins, which
// holds only when the defender's moves were the best ones. Every defender's move on the way to a mate is
// searched; where the engine finds a defence that escapes the mate while the book's move runs into it, the
// line forks there: the engine's defence first (its line and its verdict), the book's move and the book's
// mate as the second variant, with a note saying what went wrong.

import type { Cuc, Footnote, MovePair } from '../../../ui/books/study';
import type { Side } from '../../../ui/board/rules/model';
import { getSquare, otherSide } from '../../../ui/board/rules/model';
import type { Phrase } from './comments';
import { numberFootnotes, pairsOf, playLine, positionFromFen, type Position } from './record';

/** The words that start the notes written here (kept when the comments are written again). */
export const DEFENCE_MARKERS: Record<'zh' | 'zh-Hant' | 'vi' | 'en', string[]> = {
  zh: ['防守失误：', '引擎的防守：'],
  'zh-Hant': ['防守失誤：', '引擎的防守：'],
  vi: ['Phòng thủ sai:', 'Cách phòng thủ của máy:'],
  en: ['A defensive error:', "The engine's defence:"],
};

/** Score for the side to move in centipawns; a mate is ±MATE_SCORE. */
export const MATE_SCORE = 10000;
/** The defence holds when the defender is not mated and not worse than this; the book's move must lose this much more. */
export const HOLDS_WITHIN = 300;

export interface Search {
  score: number;
  best: string | null;
  pv: string[];
}
export type Evaluate = (pos: Position) => Promise<Search>;

/** A line of an item: its pairs and the object that holds its footnotes. */
interface Line {
  moves: MovePair[];
  owner: { moves: MovePair[]; footnotes?: Footnote[] };
  /** The fork this line is a variant of. */
  fork?: Footnote;
}

/** One half-move on the way from the item's start to a result. */
export interface PathHalf {
  line: Line;
  pair: MovePair;
  side: Side;
  before: Position;
  uci: string;
}

const file = (c: number) => 'abcdefghi'[c];
const uciOf = (ft: [[number, number], [number, number]]) => `${file(ft[0][0])}${ft[0][1]}${file(ft[1][0])}${ft[1][1]}`;

function play(pos: Position, ft: [[number, number], [number, number]]): Position {
  const board = pos.board.map((r) => [...r]);
  board[ft[1][1]][ft[1][0]] = getSquare(pos.board, ft[0][0], ft[0][1]);
  board[ft[0][1]][ft[0][0]] = null;
  return { board, side: otherSide(pos.side) };
}

/** Every pair carrying a result marked as mate, with the half-moves that lead to it from the item's start. */
export const matePaths = (cuc: Cuc) => resultPaths(cuc, /结果：[^。]*终局已成杀/u);

/** Every pair carrying a result whose comment matches `how`, with the half-moves that lead to it from the item's start. */
export function resultPaths(cuc: Cuc, how: RegExp): { end: MovePair; halves: PathHalf[] }[] {
  const out: { end: MovePair; halves: PathHalf[] }[] = [];
  const walk = (owner: Line['owner'], from: Position, prefix: PathHalf[], fork?: Footnote) => {
    const line: Line = { moves: owner.moves, owner, fork };
    const at = new Map<string, { pos: Position; n: number }>();
    const halves = [...prefix];
    let pos = from;
    for (const pair of owner.moves) {
      for (const side of ['red', 'black'] as const) {
        const ft = side === 'red' ? pair.redFromTo : pair.blackFromTo;
        if (!ft) continue;
        at.set(`${pair.step}:${side}`, { pos, n: halves.length });
        halves.push({ line, pair, side, before: pos, uci: uciOf(ft) });
        pos = play(pos, ft);
      }
      const text = `${pair.note ?? ''}${pair.blackNote ?? ''}`;
      if (pair.result && how.test(text)) out.push({ end: pair, halves: [...halves] });
    }
    for (const fn of owner.footnotes ?? []) {
      const fork = at.get(`${fn.atStep}:${fn.side === 'black' ? 'black' : 'red'}`) ?? { pos, n: halves.length };
      for (const v of fn.variants ?? []) walk(v, fork.pos, halves.slice(0, fork.n), fn);
      if (fn.moves) walk({ moves: fn.moves, footnotes: fn.footnotes }, fork.pos, halves.slice(0, fork.n));
    }
  };
  walk(cuc.mainline, positionFromFen(cuc.initialFen ?? ''), []);
  return out;
}

/** The mating side of a path: the side that made its last half-move. */
export const attackerOf = (halves: readonly PathHalf[]) => halves[halves.length - 1].side;

export interface DefenceError {
  at: PathHalf;
  /** The defender's view: the engine's best defence and the book's move. */
  best: Search;
  book: number;
}

/**
 * The first defender's move on a path to a mate where the engine's best defence escapes the mate that the
 * book's move runs into (or holds where the book's move loses clearly); null when the defence was as good
 * as the engine's for the outcome.
 */
export async function firstDefenceError(halves: readonly PathHalf[], defender: Side, evaluate: Evaluate, screen?: Evaluate): Promise<DefenceError | null> {
  for (const h of halves) {
    if (h.side !== defender) continue;
    // A shallower search that plays the book's move too settles it; the others are searched in full.
    if (screen && (await screen(h.before)).best === h.uci) continue;
    const best = await evaluate(h.before);
    if (!best.best || best.best === h.uci) continue;
    if (best.score <= -MATE_SCORE) continue;
    const next = playLine(h.before, [h.uci]);
    if (!next) continue;
    const book = -(await evaluate(next[0].after)).score;
    // The book's move runs into a mate the best defence escapes, or loses a clear margin more where the best holds.
    if (book <= -MATE_SCORE || (best.score >= -HOLDS_WITHIN && book <= best.score - HOLDS_WITHIN)) return { at: h, best, book };
  }
  return null;
}

/** The engine's line (up to `plies` half-moves of its principal variation) from a position; empty when it does not play. */
export function engineLine(from: Position, pv: readonly string[], plies = 12) {
  for (let n = Math.min(plies, pv.length); n > 0; n--) {
    const played = playLine(from, pv.slice(0, n));
    if (played) return played;
  }
  return [];
}

/**
 * Forks the line at the defender's move `at`: variant 1 is the engine's line, variant 2 the book's move and
 * everything the line held after it; where the book's move opens a variant of a fork, the engine's line
 * becomes that fork's first variant. Gives the two lines, 'present' when a variant of the fork already
 * starts with the engine's move, 'impossible' when the fork cannot be placed.
 */
export function forkAtDefence(cuc: Cuc, at: PathHalf, engine: ReturnType<typeof engineLine>): { engine: MovePair[]; book: MovePair[] } | 'present' | 'impossible' {
  const { owner } = at.line;
  const i = owner.moves.indexOf(at.pair);
  if (i < 0 || engine.length === 0) return 'impossible';
  const pair = at.pair;
  const enginePairs = pairsOf(engine, pair.step);
  const opens = i === 0 && (at.side === 'red' || !pair.red);
  if (opens) {
    // The move opens a variant: the engine's defence becomes the fork's first variant.
    const fn = at.line.fork;
    if (!fn?.variants) return 'impossible';
    if (fn.variants.some((v) => v.moves[0] && sameFirst(v.moves[0], enginePairs[0]))) return 'present';
    fn.variants = [{ label: '1', moves: enginePairs }, ...fn.variants].map((v, k) => ({ ...v, label: String(k + 1) }));
    return { engine: enginePairs, book: owner.moves };
  }
  let head: MovePair[];
  let rest: MovePair[];
  if (at.side === 'black') {
    if (!pair.red) return 'impossible';
    const { black, blackFromTo, blackNote, footnotes, result, comment, ...redHalf } = pair;
    head = [...owner.moves.slice(0, i), { ...redHalf, black: null }];
    const first: MovePair = { step: pair.step, red: null, black, ...(blackFromTo ? { blackFromTo } : {}), ...(blackNote ? { blackNote } : {}), ...(footnotes ? { footnotes } : {}), ...(result ? { result } : {}), ...(comment ? { comment } : {}) };
    rest = [first, ...owner.moves.slice(i + 1)];
  } else {
    if (i === 0) return 'impossible';
    head = owner.moves.slice(0, i);
    rest = owner.moves.slice(i);
  }
  const id = 'defence';
  const last = { ...head[head.length - 1], footnotes: [id] };
  head[head.length - 1] = last;
  const fn: Footnote = {
    id,
    atStep: pair.step,
    side: at.side,
    variants: [
      { label: '1', moves: enginePairs },
      { label: '2', moves: rest, ...(owner.footnotes ? { footnotes: owner.footnotes } : {}) },
    ],
  };
  owner.moves.splice(0, owner.moves.length, ...head);
  owner.footnotes = [fn];
  numberFootnotes(cuc.mainline);
  return { engine: enginePairs, book: rest };
}

const sameFirst = (a: MovePair, b: MovePair) => JSON.stringify(a.redFromTo ?? a.blackFromTo) === JSON.stringify(b.redFromTo ?? b.blackFromTo);

const NAMES: Record<Side, [string, string, string, string]> = { red: ['红', '紅', 'Đỏ', 'Red'], black: ['黑', '黑', 'Đen', 'Black'] };

/** The note on the book's move where the engine's defence escapes the mate. */
export function defenceErrorPhrase(defender: Side, depth: number): Phrase {
  const [, , vi, en] = NAMES[defender];
  return {
    zh: `防守失误：此着让对方成杀；引擎（深度${depth}）的最佳防守见变着1，找不到杀棋。`,
    'zh-Hant': `防守失誤：此著讓對方成殺；引擎（深度${depth}）的最佳防守見變著1，找不到殺棋。`,
    vi: `Phòng thủ sai: nước này để đối phương sát; cách phòng thủ tốt nhất của máy (độ sâu ${depth}) ở biến 1, ở đó máy không tìm thấy đường sát bên ${vi}.`,
    en: `A defensive error: this move lets the mate through; the engine's best defence (depth ${depth}) is variation 1, where it finds no mate against ${en}.`,
  };
}

/** The note on the book's move where the engine's defence (given by its notation) could not be put in a fork. */
export function defenceErrorAlonePhrase(defender: Side, depth: number, best: string): Phrase {
  const [zh, hant, vi, en] = NAMES[defender];
  return {
    zh: `防守失误：此着让对方成杀；引擎（深度${depth}）的最佳防守是${best}，之后找不到杀${zh}方的棋。`,
    'zh-Hant': `防守失誤：此著讓對方成殺；引擎（深度${depth}）的最佳防守是${best}，之後找不到殺${hant}方的棋。`,
    vi: `Phòng thủ sai: nước này để đối phương sát; cách phòng thủ tốt nhất của máy (độ sâu ${depth}) là ${best}, sau đó máy không tìm thấy đường sát bên ${vi}.`,
    en: `A defensive error: this move lets the mate through; the engine's best defence (depth ${depth}) is ${best}, after which it finds no mate against ${en}.`,
  };
}

/** The note on the first move of the engine's defence. */
export function engineDefencePhrase(defender: Side, depth: number, score: number): Phrase {
  const [zh, hant, vi, en] = NAMES[defender];
  const x = (Math.abs(score) / 100).toFixed(1);
  const zhEval = score >= 0 ? `${zh}方评估为+${x}兵` : `${zh}方评估为-${x}兵`;
  const hantEval = score >= 0 ? `${hant}方評估為+${x}兵` : `${hant}方評估為-${x}兵`;
  return {
    zh: `引擎的防守：此着之后引擎（深度${depth}）找不到杀棋，${zhEval}。`,
    'zh-Hant': `引擎的防守：此著之後引擎（深度${depth}）找不到殺棋，${hantEval}。`,
    vi: `Cách phòng thủ của máy: sau nước này máy (độ sâu ${depth}) không tìm thấy đường sát; máy chấm thế ${vi} ${score >= 0 ? '+' : '-'}${x.replace('.', ',')} tốt.`,
    en: `The engine's defence: after this move the engine (depth ${depth}) finds no mate; it scores ${en} at ${score >= 0 ? '+' : '-'}${x} pawns.`,
  };
}
