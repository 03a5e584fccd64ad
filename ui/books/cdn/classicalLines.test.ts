// @vitest-environment node
// The classical manuals carried whole (every first move of the source, a dead-end first move behind the
// solution), their short lines finished by the engine and marked as its own, the puzzle books' positions
// each in one book only, and the third volume of endgames by class of major pieces.

import { describe, expect, it } from 'vitest';
import { isInCheck, legalMovesFor } from '../../board/rules/legality';
import { INITIAL_FEN } from '../../board/rules/fen';
import { moveToUci } from '../../board/rules/uci';
import type { MoveTreeNode } from '../../setup/import';
import { readCuc, resolveStack, type Cuc, type ViewFrame } from '../study';
import { BookOutput, emptyReport, finalPair, type CatalogBook } from '../../../tools/content/pipeline/books';
import { addFinishedGame, finishGame, playableTree, type WithEngine } from '../../../tools/content/pipeline/classical';
import type { SearchFn } from '../../../tools/content/pipeline/engine';
import { classTitle, majorClass } from '../../../tools/content/pipeline/endgameVolume';
import { CONTINUATION_MARK, finishLine } from '../../../tools/content/pipeline/finish';
import { proveMate } from '../../../tools/content/pipeline/mate';
import { PuzzleSet, positionKey, proofPositions } from '../../../tools/content/pipeline/puzzleSet';
import { buildRecord, fenOf, playUci, positionFromFen, verifyRecord, withoutDeadEndFirst, type Position } from '../../../tools/content/pipeline/record';
import type { SourceGame } from '../../../tools/content/pipeline/sources';

const book: CatalogBook = { key: 'fixture-book', items: [{ id: 1, title: 'Bài 1' }], chapters: [{ n: 1, title: 'Chương 1', ids: [1] }] };
const line = (...ucis: string[]): MoveTreeNode[] => ucis.reduceRight<MoveTreeNode[]>((children, uci) => [{ uci, children }], []);
const halves = (cuc: Cuc, stack: ViewFrame[]) => resolveStack(readCuc(structuredClone(cuc)), 0, stack).moves.flatMap((p) => [p.red, p.black].filter(Boolean));
const M: ViewFrame = { type: 'main' };

/** Red mates in two, checking at each move (a position from the dataset's tactics). */
const MATE_IN_TWO = '2b1kab2/4a3n/2cR5/6Crp/2p1N4/P8/8P/4C1N2/2c6/2BAKAB2 w - - 0 1';

/** The rules' mate in one or two for the side to move; otherwise, a defender being mated plays its first move. */
function mateIn(pos: Position, n: number): string | null {
  for (const m of legalMovesFor(pos.board, pos.side)) {
    const uci = moveToUci(m.from, m.to);
    const after = playUci(pos, uci)!.after;
    const replies = legalMovesFor(after.board, after.side);
    if (replies.length === 0) return uci;
    if (n > 1 && isInCheck(after.board, after.side) && replies.every((r) => mateIn(playUci(after, moveToUci(r.from, r.to))!.after, n - 1) !== null)) return uci;
  }
  return null;
}
const scripted: SearchFn = async (fen) => {
  const pos = positionFromFen(fen);
  for (const n of [1, 2]) {
    const uci = mateIn(pos, n);
    if (uci) return { bestmove: uci, mate: n, cp: null, pv: [uci] };
  }
  const m = legalMovesFor(pos.board, pos.side)[0];
  return { bestmove: moveToUci(m.from, m.to), mate: -2, cp: null, pv: [] };
};
/** An engine that sees Red `cp` centipawns up wherever it looks, and plays the first legal move. */
const scoring =
  (cp: number): SearchFn =>
  async (fen) => {
    const pos = positionFromFen(fen);
    const m = legalMovesFor(pos.board, pos.side)[0];
    return { bestmove: moveToUci(m.from, m.to), mate: null, cp: pos.side === 'red' ? cp : -cp, pv: [] };
  };
const using =
  (search: SearchFn): WithEngine =>
  (work) =>
    work(search, null as never);

describe('classical manuals: every line of the source', () => {
  it('forks at the first move from the start, and a dead-end first move gives way to the longest line', () => {
    const deadEnd: MoveTreeNode = { uci: 'h2e2', children: [] };
    const longest: MoveTreeNode = line('b2e2', 'b9c7', 'b0c2')[0];
    const other: MoveTreeNode = line('h0g2', 'h9g7')[0];
    const tree = [deadEnd, other, longest];
    expect(withoutDeadEndFirst(tree).map((n) => n.uci)).toEqual(['b2e2', 'h2e2', 'h0g2']);
    // a first move with a line of its own keeps the source's order
    expect(withoutDeadEndFirst([other, longest]).map((n) => n.uci)).toEqual(['h0g2', 'b2e2']);

    const built = buildRecord(INITIAL_FEN, tree, { id: 1, title: 'x' }, { strict: true, variations: true });
    if (!built.ok) throw new Error(built.reason);
    const { cuc, mainUcis } = built.record;
    expect(mainUcis).toEqual(['b2e2', 'b9c7', 'b0c2']);
    expect(cuc.mainline.moves).toEqual([{ step: 1, red: null, black: null, footnotes: ['1'] }]);
    expect(cuc.mainline.footnotes?.[0]).toMatchObject({ atStep: 1, side: 'red' });
    expect(verifyRecord(cuc)).toEqual([]);
    const variant = (label: string) => halves(cuc, [M, { type: 'footnote', footnoteId: '1' }, { type: 'variant', label }]).length;
    expect([variant('1'), variant('2'), variant('3')]).toEqual([3, 1, 2]);
  });

  it('leaves out a move the rules refuse with what follows it, and keeps its playable siblings', () => {
    const tree: MoveTreeNode[] = [{ uci: 'h2e2', children: [{ uci: 'a9a5', children: line('b0c2') }, ...line('h9g7', 'h0g2')] }];
    const { tree: kept, refused } = playableTree(INITIAL_FEN, tree);
    expect(refused).toBe(2);
    expect(kept).toEqual(line('h2e2', 'h9g7', 'h0g2'));
  });
});

describe('classical manuals: lines finished by the engine', () => {
  const source = (tree: MoveTreeNode[]): SourceGame => ({ fen: MATE_IN_TWO, tree, headers: {}, mainStopped: false, stoppedVariations: 0 });

  it('plays a line that stops short on to a proven mate, marking the first move the engine added', async () => {
    const proof = await proveMate(positionFromFen(MATE_IN_TWO), scripted, { maxMoves: 2, budget: 20 });
    // the manual gives the first move only
    const finished = await finishGame(source(line(proof!.move)), using(scripted));
    expect(finished?.cont).toMatchObject({ verdict: 'red-wins', how: 'mate' });
    expect(finished?.cont?.ucis).toHaveLength(2);
    const out = new BookOutput(book, emptyReport(book.key, 'fixtures', 1));
    expect(addFinishedGame(out, finished, { id: 1, title: 'Bài 1' }, true)).toBe(true);
    const cuc = out.items.get(1)!;
    expect(cuc.mainline.moves[0].note ?? '').not.toContain(CONTINUATION_MARK.zh);
    expect(cuc.mainline.moves[0].blackNote).toContain(CONTINUATION_MARK.zh);
    expect(out.comments.en[cuc.mainline.moves[0].blackNote!]).toContain(CONTINUATION_MARK.en);
    expect(out.comments.en[cuc.description!]).toBe("The manual gives 1 half-moves; the 2 after them are our engine's continuation (depth 18).");
    expect(finalPair(cuc)?.result).toBe('red-wins');
    expect(out.report.engineContinuations).toMatchObject({ finished: 1, engineMoves: 2, verdicts: { 'red-wins': 1 }, open: 0 });
  });

  it.each([
    ['a level score is a draw at once', 0, 'draw', 0],
    ['a clear score is played out and marked', 400, 'red-advantage', 60],
    ['an unclear score adds nothing', 120, null, 0],
  ] as const)('%s', async (_, cp, verdict, moves) => {
    const start = positionFromFen('4k4/9/9/9/9/9/9/9/4A4/3AK4 w - - 0 1');
    const cont = await finishLine(start, scoring(cp));
    expect(cont.verdict).toBe(verdict);
    // a line that repeats a position stops there: the scripted engine shuffles, so only its first moves are new
    expect(cont.ucis.length).toBeLessThanOrEqual(moves);
  });

  it('plays a position without moves on although its score is level (until a position repeats)', async () => {
    const start = positionFromFen('4k4/9/9/9/9/9/9/9/9/3AK4 w - - 0 1');
    const cont = await finishLine(start, scoring(0), 20);
    expect(cont.verdict).toBe('draw');
    expect(cont.ucis.length).toBeGreaterThan(0);
    expect((await finishLine(start, scoring(0))).ucis).toEqual([]);
  });
});

describe('puzzle books: each position in one book only', () => {
  it('refuses a start inside a taken solution, and a solution passing through a taken start', async () => {
    const proof = (await proveMate(positionFromFen(MATE_IN_TWO), scripted, { maxMoves: 2, budget: 20 }))!;
    const positions = proofPositions(MATE_IN_TWO, proof);
    const first = playUci(positionFromFen(MATE_IN_TWO), proof.move)!.after;
    const reply = playUci(first, proof.replies[0].move)!.after;
    expect(positions).toContain(positionKey(fenOf(reply)));
    const set = new PuzzleSet();
    expect(set.take(MATE_IN_TWO, positions)).toBe(true);
    // the mate in one inside the mate in two is not a problem of its own any more
    expect(set.fits(fenOf(reply), [])).toBe(false);
    expect(set.fits(INITIAL_FEN, [positionKey(INITIAL_FEN), positionKey(MATE_IN_TWO)])).toBe(false);
    expect(set.fits(INITIAL_FEN, [positionKey(INITIAL_FEN)])).toBe(true);
  });
});

describe('practical endgames: the third volume by class of major pieces', () => {
  it.each([
    ['rook, horse and cannon against rook and horse', '3ak4/4a4/9/9/2r6/9/2n6/4C4/4RN3/4K4 w - - 0 1', 'red', 'XMP-XM'],
    ['rook against horse: taught by no other volume', '3ak4/4a4/9/9/9/9/2n6/9/4R4/4K4 w - - 0 1', 'red', 'X-M'],
    ['rook against the defence: the first volume teaches it', '3ak4/4a4/9/9/9/9/9/9/4R4/4K4 w - - 0 1', 'red', null],
    ['four major pieces: a middlegame', '3ak4/4a4/9/9/2r6/9/2n6/4C4/4RN3/2R1K4 w - - 0 1', 'red', null],
  ] as const)('%s', (_, fen, winner, cls) => {
    expect(majorClass(positionFromFen(fen), winner)).toBe(cls);
  });

  it('names a class in the three catalogue languages', () => {
    expect(classTitle('XPP-XM')).toEqual(['Xe Pháo Pháo đối Xe Mã', 'Rook and two cannons against rook and horse', '车炮炮对车马']);
    expect(classTitle('XMP-XMP')[1]).toBe('Rook, horse and cannon against rook, horse and cannon');
  });
});
