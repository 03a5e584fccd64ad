// Opening books made from master games by ECCO code and by the first moves: each chapter is a rule on the
// game (its code, what Red or Black plays early, who won) and takes the first unused games that satisfy it.
// Pure logic over replayed games; reading the sources and writing the books is done by openingBooks.ts.

import type { PieceType, Side } from '../../../ui/board/rules/model';

/** One half-move as the opening rules see it, with files mirrored so that Red's first move comes from the right. */
export interface Half {
  side: Side;
  piece: PieceType;
  from: { col: number; row: number };
  to: { col: number; row: number };
}

/** What a chapter rule knows of a game. */
export interface OpeningFacts {
  ecco: string | null;
  result: '1-0' | '0-1' | '1/2-1/2' | null;
  halves: Half[];
}

/** Mirrors the files of a line whose first Red move starts on Red's left half, so both wings read the same. */
export function normalise(halves: readonly Half[]): Half[] {
  const first = halves.find((h) => h.side === 'red');
  if (!first || first.from.col >= 4) return [...halves];
  const flip = (c: { col: number; row: number }) => ({ col: 8 - c.col, row: c.row });
  return halves.map((h) => ({ ...h, from: flip(h.from), to: flip(h.to) }));
}

export type Rule = (g: OpeningFacts) => boolean;

const sideMoves = (g: OpeningFacts, side: Side, n: number) => g.halves.filter((h) => h.side === side).slice(0, n);

/** ECCO codes, given as "B31" or ranges "B30-B36". */
export const ecco =
  (...ranges: string[]): Rule =>
  (g) => {
    const m = /^([A-E])(\d\d)$/u.exec(g.ecco ?? '');
    if (!m) return false;
    return ranges.some((r) => {
      const [a, b = a] = r.split('-');
      return a[0] === m[1] && Number(m[2]) >= Number(a.slice(1)) && Number(m[2]) <= Number(b.slice(1));
    });
  };

export const all =
  (...rules: Rule[]): Rule =>
  (g) =>
    rules.every((r) => r(g));
export const not =
  (rule: Rule): Rule =>
  (g) =>
    !rule(g);

export const redWon: Rule = (g) => g.result === '1-0';
export const blackWon: Rule = (g) => g.result === '0-1';
export const anyGame: Rule = () => true;

const at = (c: { col: number; row: number }, col: number, row: number) => c.col === col && c.row === row;

/** Red's first move puts a cannon on the central file. */
export const centralCannon: Rule = (g) => {
  const h = sideMoves(g, 'red', 1)[0];
  return h != null && h.piece === 'P' && h.to.col === 4 && h.from.row === h.to.row;
};

/** One of Red's first n moves satisfies the test. */
const redEarly =
  (n: number, test: (h: Half) => boolean): Rule =>
  (g) =>
    sideMoves(g, 'red', n).some(test);

/** A corner rook steps sideways onto the horse's file (straight rook, 直车). */
export const straightRook = (n: number) => redEarly(n, (h) => h.piece === 'X' && ((at(h.from, 8, 0) && at(h.to, 7, 0)) || (at(h.from, 0, 0) && at(h.to, 1, 0))));
/** A corner rook lifts one step (crossing rook, 横车). */
export const crossingRook = (n: number) => redEarly(n, (h) => h.piece === 'X' && ((at(h.from, 8, 0) && at(h.to, 8, 1)) || (at(h.from, 0, 0) && at(h.to, 0, 1))));
/** A rook goes to Red's river bank (巡河车). */
export const riverRook = (n: number) => redEarly(n, (h) => h.piece === 'X' && h.to.row === 4 && h.from.col === h.to.col);
/** A horse goes to Red's river bank (马盘河). */
export const riverHorse = (n: number) => redEarly(n, (h) => h.piece === 'M' && h.to.row === 4);

/** Red's first pawn move among its first n moves is the pawn of that file (3: 兵三进一, 7: 兵七进一). */
export const firstPawn =
  (file: 3 | 7, n: number): Rule =>
  (g) => {
    const pawn = sideMoves(g, 'red', n).find((h) => h.piece === 'C');
    return pawn != null && pawn.from.col === 9 - file && pawn.from.row === 3;
  };

/**
 * The second cannon (the one that did not go to the centre) stays on its own file and advances along it
 * before any sideways move, within Red's first n moves (五八炮).
 */
export const cannonKeepsFile =
  (n: number): Rule =>
  (g) => {
    const second = sideMoves(g, 'red', n).find((h) => h.piece === 'P' && at(h.from, 1, 2));
    return second != null && second.to.col === 1 && second.to.row > 2;
  };

/** Red's first move is a horse and Black's first move a cannon (起马 against a cannon). */
export const horseAgainstCannon: Rule = (g) => {
  const r = sideMoves(g, 'red', 1)[0];
  const b = sideMoves(g, 'black', 1)[0];
  return r?.piece === 'M' && b?.piece === 'P';
};

/** A chapter: its rule (on what is known of a game) and how many games it takes. */
export interface ChapterPlan<F = OpeningFacts> {
  rule: (facts: F) => boolean;
  count: number;
}

/**
 * Fills chapters in order from a list of games in a fixed order: each chapter takes the first games that
 * satisfy its rule and that no chapter (of this or an earlier plan) took; `take` may still refuse a game
 * (a record that cannot be written), which is then passed over. Gives the chosen indexes per chapter.
 */
export function fillChapters<T, F = OpeningFacts>(games: readonly T[], facts: (g: T) => F, chapters: readonly ChapterPlan<F>[], used: Set<T>, take: (g: T) => boolean = () => true): T[][] {
  return chapters.map((c) => {
    const chosen: T[] = [];
    for (const g of games) {
      if (chosen.length >= c.count) break;
      if (used.has(g) || !c.rule(facts(g))) continue;
      used.add(g);
      if (take(g)) chosen.push(g);
    }
    return chosen;
  });
}

/** Share of each key in a list, for telling rare first moves and replies from common ones. */
export function shares(keys: readonly string[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const k of keys) counts.set(k, (counts.get(k) ?? 0) + 1);
  return new Map([...counts].map(([k, n]) => [k, n / keys.length]));
}

/** A half-move as a text key: piece and squares (after mirroring). */
export const halfKey = (h: Half) => `${h.piece}${h.from.col}${h.from.row}${h.to.col}${h.to.row}`;
