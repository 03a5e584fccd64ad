// @vitest-environment node
// Opening books from master games: the chapter rules read the first moves (either wing alike), ECCO
// ranges, results; chapters never share a game and pass over games whose record cannot be written; the
// trap books read the engine's scores of the first moves.

import { describe, expect, it } from 'vitest';
import { factsOf, interleave } from '../../../tools/content/pipeline/openingBooks';
import {
  cannonKeepsFile,
  centralCannon,
  crossingRook,
  ecco,
  fillChapters,
  firstPawn,
  horseAgainstCannon,
  riverHorse,
  riverRook,
  straightRook,
  type OpeningFacts,
  type Rule,
} from '../../../tools/content/pipeline/openingPlans';
import type { SourceGame } from '../../../tools/content/pipeline/sources';
import { annotateEvent, findEvent, type GameScan, type TrapEvent } from '../../../tools/content/pipeline/traps';
import { emptyCommentSet, record } from '../../../tools/content/pipeline/comments';
import type { Cuc } from '../study';

const START = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

function facts(line: string, headers: Record<string, string> = {}): OpeningFacts {
  const ucis = line.split(' ');
  const game: SourceGame = { fen: START, tree: [], headers, mainStopped: false, stoppedVariations: 0 };
  const f = factsOf(game, ucis);
  if (!f) throw new Error(`unplayable: ${line}`);
  return f;
}

/** The same opening on the right wing and mirrored on the left wing. */
const WINGS: [string, string, string][] = [
  ['straight rook', 'h2e2 h9g7 h0g2 i9h9 i0h0', 'b2e2 b9c7 b0c2 a9b9 a0b0'],
  ['crossing rook', 'h2e2 h9g7 h0g2 b9c7 i0i1', 'b2e2 b9c7 b0c2 h9g7 a0a1'],
  ['third pawn', 'h2e2 h9g7 g3g4 b9c7', 'b2e2 b9c7 c3c4 h9g7'],
  ['horse to the river', 'h2e2 h9g7 h0g2 b9c7 g3g4 g6g5 g2f4', 'b2e2 b9c7 b0c2 h9g7 c3c4 c6c5 c2d4'],
  ['river rook', 'h2e2 h9g7 h0g2 i9h9 i0h0 b9c7 h0h4', 'b2e2 b9c7 b0c2 a9b9 a0b0 h9g7 b0b4'],
  ['second cannon keeps its file', 'h2e2 h9g7 h0g2 b9c7 b2b6', 'b2e2 b9c7 b0c2 h9g7 h2h6'],
];

const ALSO: Record<string, string> = { 'river rook': 'straight rook', 'horse to the river': 'third pawn' };

const RULES: Record<string, Rule> = {
  'straight rook': straightRook(4),
  'crossing rook': crossingRook(4),
  'third pawn': firstPawn(3, 3),
  'seventh pawn': firstPawn(7, 3),
  'horse to the river': riverHorse(8),
  'river rook': riverRook(8),
  'second cannon keeps its file': cannonKeepsFile(8),
};

describe('opening rules', () => {
  it.each(WINGS)('%s: holds on either wing and no other move rule claims it', (name, right, left) => {
    for (const line of [right, left]) {
      const f = facts(line);
      expect(centralCannon(f)).toBe(true);
      const holding = Object.entries(RULES)
        .filter(([, rule]) => rule(f))
        .map(([k]) => k);
      expect(holding).toContain(name);
      // A rook on the river went straight first; a horse on the river needed its pawn pushed. Nothing else overlaps.
      expect(holding.filter((k) => k !== name && k !== ALSO[name])).toEqual([]);
    }
  });

  it('tells the seventh pawn from the third, on either wing', () => {
    expect(firstPawn(7, 3)(facts('h2e2 h9g7 c3c4'))).toBe(true);
    expect(firstPawn(3, 3)(facts('h2e2 h9g7 c3c4'))).toBe(false);
    expect(firstPawn(7, 3)(facts('b2e2 b9c7 g3g4'))).toBe(true);
  });

  it('reads ECCO codes and ranges exactly', () => {
    const cases: [string | undefined, string[], boolean][] = [
      ['B33', ['B30-B36'], true],
      ['B37', ['B30-B36'], false],
      ['C33', ['B30-B36'], false],
      [' b31 ', ['B31'], true],
      ['B31', ['C17-C18', 'B31'], true],
      [undefined, ['A00-E99'], false],
      ['B3', ['B30-B36'], false],
    ];
    for (const [code, ranges, ok] of cases) expect(ecco(...ranges)(facts('h2e2', code == null ? {} : { ECCO: code }))).toBe(ok);
  });

  it('knows an opening horse answered by a cannon, and keeps the recorded result', () => {
    expect(horseAgainstCannon(facts('h0g2 h7e7'))).toBe(true);
    expect(horseAgainstCannon(facts('h2e2 h9g7'))).toBe(false);
    expect(facts('h2e2', { Result: '0-1' }).result).toBe('0-1');
    expect(facts('h2e2', { Result: '*' }).result).toBeNull();
  });
});

describe('filling chapters', () => {
  const games = Array.from({ length: 10 }, (_, i) => i);
  const asFacts = (n: number): OpeningFacts => ({ ecco: n % 2 === 0 ? 'B31' : 'C45', result: null, halves: [] });

  it('never gives one game to two chapters, keeps counts and passes over refused games', () => {
    const used = new Set<number>([0]);
    const chosen = fillChapters(
      games,
      asFacts,
      [
        { rule: ecco('B31'), count: 2 },
        { rule: () => true, count: 3 },
        { rule: ecco('B31'), count: 5 },
      ],
      used,
      (n) => n !== 4,
    );
    expect(chosen).toEqual([[2, 6], [1, 3, 5], [8]]);
    expect(used.has(4)).toBe(true);
  });

  it('interleaves groups so that one opening does not fill a chapter', () => {
    expect(interleave(['a1', 'a2', 'a3', 'b1', 'c1', 'b2'], (s) => s[0])).toEqual(['a1', 'b1', 'c1', 'a2', 'b2', 'a3']);
  });
});

describe('traps from the engine scores of a game', () => {
  // Scores from Red's side for positions 0…6; ply n is Red's move when n is odd.
  const scan = (scores: number[], winner: 'red' | 'black' | null, extra: Partial<GameScan> = {}): GameScan => ({
    scores,
    best: scores.map(() => null),
    ucis: scores.map((_, i) => `m${i}`),
    winner,
    ...extra,
  });

  const CASES: [string, GameScan, TrapEvent | null][] = [
    ['a sound move, then the loser throws the game away: a trap', scan([20, 30, 25, 35, 400, 380, 420], 'red'), { kind: 'trap', ply: 4, winner: 'red' }],
    ['a dubious move that the loser answers wrongly: a trick that worked', scan([20, 30, 25, -50, 400, 380, 420], 'red'), { kind: 'bait', ply: 4, winner: 'red' }],
    ['Black sets the trap', scan([20, 30, -20, -30, -25, -400, -380], 'black'), { kind: 'trap', ply: 5, winner: 'black' }],
    [
      "a dubious move refuted by the engine's first choice",
      scan([20, 30, 150, 160, 170, 180, 190], 'red', { best: [null, null, 'm2', null, null, null, null] }),
      { kind: 'refuted', ply: 2, winner: 'red' },
    ],
    ['the same dubious move answered otherwise', scan([20, 30, 150, 160, 170, 180, 190], 'red', { best: [null, null, 'x', null, null, null, null] }), null],
    ['a swing that does not last', scan([20, 30, 25, 35, 400, 380, 100], 'red'), null],
    ['the loser was lost already', scan([20, 30, 200, 210, 600, 580, 620], 'red'), null],
    ['a drawn game', scan([20, 30, 25, 35, 400, 380, 420], null), null],
    ['a mistake by the side that won', scan([20, -400, -380, -390, -385, -370, -360], 'red'), null],
  ];

  it.each(CASES)('%s', (_name, s, event) => {
    expect(findEvent(s)).toEqual(event);
  });

  it("writes the engine's findings on the trap's two half-moves, after what the rules said there", () => {
    const set = emptyCommentSet();
    const note = record(set, { zh: '甲。', 'zh-Hant': '甲。', vi: 'A.', en: 'A.' });
    const cuc: Cuc = {
      id: 1,
      title: 't',
      mainline: { label: 't', endsAtFigure: 1, moves: [{ step: 1, red: 'a', black: 'b' }, { step: 2, red: 'c', black: 'd', blackNote: note }, { step: 3, red: 'e', black: null }] },
    };
    const s = scan([20, 30, 25, 30, 400, 380, 420], 'red');
    annotateEvent(cuc, set, s, findEvent(s)!);
    const [, second] = cuc.mainline.moves;
    expect(second.note && set.en[second.note]).toMatch(/^The trap is set/u);
    expect(second.blackNote?.startsWith('甲。失着')).toBe(true);
    expect(set.en[second.blackNote!]).toBe("A. A mistake! The engine's score for Black falls from −0.3 to −4.0 pawns.");
    expect(cuc.mainline.moves[0].note).toBeUndefined();
  });
});
