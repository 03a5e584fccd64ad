// @vitest-environment node
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import {
  SIXTY_MOVE_PLIES,
  adjudicateRules,
  nonRepeatingMoves,
  positionCounts,
  positionKey,
  wouldRepeatThirdTime,
} from './adjudication';
import { boardFromFen, sideFromFen } from './fen';
import { legalMovesFor } from './legality';
import { type Board, type BoardMove, type Side, cloneBoard, initialBoard, otherSide } from './model';
import { moveToUci, parseUciMove } from './uci';
import { boardWith } from './testBoards';

const moves = (...uci: string[]): BoardMove[] => uci.map((m) => parseUciMove(m)!);
const repeat = (times: number, ...uci: string[]): BoardMove[] => Array.from({ length: times }, () => moves(...uci)).flat();

/** Red and Black horses going out and back: no captures, no checks. */
const HORSE_CYCLE = ['b0c2', 'b9c7', 'c2b0', 'c7b9'];

function play(board: Board, list: BoardMove[]): Board {
  const b = cloneBoard(board);
  for (const { from, to } of list) {
    b[to.row][to.col] = b[from.row][from.col];
    b[from.row][from.col] = null;
  }
  return b;
}

describe('positionKey', () => {
  it('writes the side and every square from Red’s back rank up', () => {
    const key = positionKey(initialBoard(), 'red');
    expect(key).toHaveLength(92);
    expect(key.slice(0, 11)).toBe('w|RNBAKABNR');
    expect(key.slice(2 + 9 * 2, 2 + 9 * 3)).toBe('.C.....C.');
    expect(key.endsWith('rnbakabnr')).toBe(true);
    expect(positionKey(initialBoard(), 'black').startsWith('b|')).toBe(true);
  });
});

describe('adjudicateRules', () => {
  it('draws by repetition when horses shuffle back to the start twice', () => {
    expect(adjudicateRules(initialBoard(), 'red', repeat(1, ...HORSE_CYCLE))).toBeNull();
    expect(adjudicateRules(initialBoard(), 'red', repeat(2, ...HORSE_CYCLE).slice(0, 7))).toBeNull();
    expect(adjudicateRules(initialBoard(), 'red', repeat(2, ...HORSE_CYCLE))).toEqual({ kind: 'draw', reason: 'repetition' });
  });

  it('decides nothing when the position that occurred three times is not the last one', () => {
    expect(adjudicateRules(initialBoard(), 'red', [...repeat(2, ...HORSE_CYCLE), ...moves('a3a4')])).toBeNull();
  });

  it('gives the loss to the side that checked on every move', () => {
    // Black to move and in check; the black king steps aside and the red rook follows it.
    const board = boardWith({ f0: 'K', e9: 'k', e5: 'R' });
    const line = repeat(2, 'e9d9', 'e5d5', 'd9e9', 'd5e5');
    expect(adjudicateRules(board, 'black', line)).toEqual({ kind: 'perpetualLoss', loser: 'red' });
    // Mirrored: Black checks, Red escapes.
    const blackChecks = boardWith({ e0: 'K', d9: 'k', e4: 'r' });
    expect(adjudicateRules(blackChecks, 'red', repeat(2, 'e0f0', 'e4f4', 'f0e0', 'f4e4'))).toEqual({
      kind: 'perpetualLoss',
      loser: 'black',
    });
  });

  it('draws when both sides checked on every move', () => {
    const board = boardWith({ d0: 'K', f9: 'k', f5: 'R', d6: 'r' });
    expect(adjudicateRules(board, 'red', repeat(2, 'f5f4', 'd6d5', 'f4f5', 'd5d6'))).toEqual({
      kind: 'draw',
      reason: 'repetition',
    });
  });

  it('draws after 120 plies without a capture, before looking at repetition', () => {
    expect(SIXTY_MOVE_PLIES).toBe(120);
    const shuffle = repeat(30, ...HORSE_CYCLE);
    expect(shuffle).toHaveLength(120);
    expect(adjudicateRules(initialBoard(), 'red', shuffle)).toEqual({ kind: 'draw', reason: 'sixtyMove' });
    // 119 quiet plies ending on a fresh position: nothing yet.
    const quiet119 = [...repeat(29, ...HORSE_CYCLE), ...moves('b0c2', 'b9c7', 'a3a4')];
    expect(adjudicateRules(initialBoard(), 'red', quiet119)).toBeNull();
    expect(adjudicateRules(initialBoard(), 'red', [...quiet119, ...moves('a6a5')])).toEqual({ kind: 'draw', reason: 'sixtyMove' });
  });

  it('gives no verdict when the 120th ply is a capture', () => {
    const line = [...repeat(29, ...HORSE_CYCLE), ...moves('b0c2', 'b9c7', 'a3a4', 'h7h0')];
    expect(line).toHaveLength(120);
    expect(adjudicateRules(initialBoard(), 'red', line)).toBeNull();
  });
});

/** Cases shared with the engine's tests, which judge the same games with the engine's own rules. */
interface SharedCase {
  name: string;
  fen: string;
  moves: string;
  verdict: 'none' | 'repetition' | 'sixtyMove' | 'redLoses' | 'blackLoses';
}
const shared = JSON.parse(
  readFileSync(fileURLToPath(new URL('../../../tests/data/repetition-cases.json', import.meta.url)), 'utf8'),
) as { cases: SharedCase[] };

describe('adjudicateRules on the cases shared with the engine', () => {
  const expected: Record<SharedCase['verdict'], ReturnType<typeof adjudicateRules>> = {
    none: null,
    repetition: { kind: 'draw', reason: 'repetition' },
    sixtyMove: { kind: 'draw', reason: 'sixtyMove' },
    redLoses: { kind: 'perpetualLoss', loser: 'red' },
    blackLoses: { kind: 'perpetualLoss', loser: 'black' },
  };
  it.each(shared.cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    let board = boardFromFen(c.fen);
    let side = sideFromFen(c.fen) ?? 'red';
    // Every move of a case is legal, so that the engine can play the same game.
    for (const m of moves(...c.moves.split(' '))) {
      const uci = moveToUci(m.from, m.to);
      expect(legalMovesFor(board, side).map((l) => moveToUci(l.from, l.to))).toContain(uci);
      board = play(board, [m]);
      side = otherSide(side);
    }
    expect(adjudicateRules(boardFromFen(c.fen), sideFromFen(c.fen) ?? 'red', moves(...c.moves.split(' ')))).toEqual(
      expected[c.verdict],
    );
  });
});

describe('repetition bookkeeping', () => {
  it('counts every position, the start included', () => {
    const counts = positionCounts(initialBoard(), 'red', repeat(2, ...HORSE_CYCLE));
    expect(counts.get(positionKey(initialBoard(), 'red'))).toBe(3);
    expect(counts.get(positionKey(play(initialBoard(), moves('b0c2')), 'black'))).toBe(2);
    expect([...counts.values()].reduce((a, b) => a + b, 0)).toBe(9);
  });

  it('tells which move would make a third occurrence', () => {
    const line = [...repeat(1, ...HORSE_CYCLE), ...moves('b0c2', 'b9c7', 'c2b0')];
    const counts = positionCounts(initialBoard(), 'red', line);
    const board = play(initialBoard(), line);
    const back = parseUciMove('c7b9')!;
    expect(wouldRepeatThirdTime(counts, board, back.from, back.to, 'black')).toBe(true);
    const other = parseUciMove('h9g7')!;
    expect(wouldRepeatThirdTime(counts, board, other.from, other.to, 'black')).toBe(false);
    expect(wouldRepeatThirdTime(counts, board, { col: 4, row: 4 }, { col: 4, row: 5 }, 'black')).toBe(false);

    const allowed = nonRepeatingMoves(counts, board, 'black')!.map((m) => moveToUci(m.from, m.to));
    const legal = legalMovesFor(board, 'black').map((m) => moveToUci(m.from, m.to));
    expect(allowed).toEqual(legal.filter((m) => m !== 'c7b9'));
  });

  it('offers no restriction when no move repeats', () => {
    const counts = positionCounts(initialBoard(), 'red', []);
    expect(nonRepeatingMoves(counts, initialBoard(), 'red')).toBeNull();
  });

  it('offers no restriction when every move would repeat', () => {
    const board = boardFromFen('5k3/9/9/9/9/9/9/9/3K5/9 w - - 0 1');
    const side: Side = 'red';
    const legal = legalMovesFor(board, side);
    expect(legal.length).toBeGreaterThan(1);
    const counts = new Map<string, number>();
    for (const m of legal) counts.set(positionKey(play(board, [m]), otherSide(side)), 2);
    expect(nonRepeatingMoves(counts, board, side)).toBeNull();
    // With one of them seen only once, that one is the only move left.
    counts.set(positionKey(play(board, [legal[0]]), otherSide(side)), 1);
    expect(nonRepeatingMoves(counts, board, side)).toEqual([legal[0]]);
  });
});
