// @vitest-environment node
// The audit of the committed content: a sample of every comment template checked against its position by
// code written apart from the pipeline's, every result shown, the counts printed. Also: the pipeline's
// capture comments on small lines where the old phrases were false (the recapture half of an even trade,
// a pawn called a piece, an offer with check that is not taken).

import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { audit, checkClaim, itemLines, printReport } from '../../../tools/content/pipeline/audit';
import { addGame, BookOutput, emptyReport, type CatalogBook } from '../../../tools/content/pipeline/books';
import type { SourceGame } from '../../../tools/content/pipeline/sources';
import type { MoveTreeNode } from '../../setup/import';

const repo = fileURLToPath(new URL('../../../', import.meta.url));
const book: CatalogBook = { key: 'fixture-book', items: [{ id: 1, title: 'Bài 1' }], chapters: [{ n: 1, title: 'Chương 1', ids: [1] }] };

const chain = (ucis: string[]): MoveTreeNode[] => ucis.reduceRight<MoveTreeNode[]>((children, uci) => [{ uci, children }], []);
function commented(fen: string, ucis: string[], result?: string) {
  const out = new BookOutput(book, emptyReport(book.key, 'fixture', 1));
  const game: SourceGame = { fen, tree: chain(ucis), headers: result ? { Result: result } : {}, mainStopped: false, stoppedVariations: 0 };
  expect(addGame(out, game, { id: 1, title: 'Bài 1' }, false)).toBe(true);
  const cuc = out.items.get(1)!;
  const halves = cuc.mainline.moves.flatMap((p) => [p.red ? p.note ?? '' : null, p.black ? p.blackNote ?? '' : null]).filter((t) => t !== null);
  return { cuc, set: out.comments, halves, en: halves.map((t) => (t ? out.comments.en[t] : '')) };
}

describe('capture comments', () => {
  it.each([
    // Red's rook takes a rook that a horse defends; the horse takes back.
    ['the recapture half of an even trade', 'r3k4/9/1n7/9/9/9/9/9/9/R2K5 w - - 0 1', ['a0a9', 'b7a9'], ['The Red rook takes the Black rook.', 'The Black horse takes the Red rook: a trade, a rook for a rook.']],
    // A pawn nobody defends.
    ['a pawn won', '4k4/9/9/p8/9/9/9/9/9/R2K5 w - - 0 1', ['a0a6', 'e9e8'], ['The Red rook takes the Black pawn and wins a pawn.', '']],
    // A rook offered with check that the king does not take: no lure.
    ['an offer that is not taken', '4k4/9/9/9/9/9/4R4/9/9/3K5 w - - 0 1', ['e3e8', 'e9f9'], ['Check.', '']],
    // A rook takes a pawn that a horse defends, the horse takes the rook: Black comes out ahead.
    ['a defended pawn taken by a rook', '4k4/1n7/9/p8/9/9/9/9/9/R2K5 w - - 0 1', ['a0a6', 'b8a6'], ['The Red rook takes the Black pawn.', 'The Black horse takes the Red rook: in this exchange Black wins a rook for a pawn.']],
  ])('%s', (_what, fen, ucis, expected) => {
    expect(commented(fen, ucis).en).toEqual(expected);
  });

  it('puts the result into the note of the last half-move, where the viewer shows it', () => {
    const { cuc, en } = commented('4k4/8R/9/9/9/9/9/9/9/R2K5 w - - 0 1', ['a0a9']);
    expect(en).toEqual(['Check, and the Black king has nowhere to go: mate. Result: Red wins (the final position is mate).']);
    expect(cuc.mainline.moves[0].comment).toBeUndefined();
  });
});

describe('content audit', () => {
  it('finds every sampled claim true and every result shown', () => {
    const report = audit(join(repo, 'content/data'), 150);
    printReport(report);
    expect(report.items).toBeGreaterThan(1000);
    expect(report.failures).toEqual([]);
    expect(report.hiddenComments).toBe(0);
    expect(report.counts['old "an exchange"'] ?? 0).toBe(0);
  }, 600_000);

  it('rejects false claims on a line made for it', () => {
    const { cuc } = commented('r3k4/9/1n7/9/9/9/9/9/9/R2K5 w - - 0 1', ['a0a9', 'b7a9']);
    const line = itemLines(cuc).lines[0];
    expect(checkClaim('wins a piece outright', line, 0)).toBe('the line answers with a capture');
    expect(checkClaim('wins a piece outright', line, 1)).toBe('the recapture of an exchange');
    expect(checkClaim('wins a pawn', line, 1)).toBe('the piece taken is a X');
    expect(checkClaim('a trade', line, 1)).toBeNull();
    expect(checkClaim('ahead in the exchange', line, 1)).toBe('not ahead: 9 for 9');
    expect(checkClaim('lure to mate', line, 0)).toBe('the line does not end in mate');
  });
});
