// @vitest-environment node
// The audit of the committed content: a sample of every comment template checked against its position by
// code written apart from the pipeline's, every result shown, the counts printed. Also: the pipeline's
// capture comments on small lines where the old phrases were false (the recapture half of an even trade,
// a pawn called a piece, an offer with check that is not taken).

import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { audit, checkClaim, itemLines, printReport } from '../../../tools/content/pipeline/audit';
import { Pool } from '../../../tools/content/pipeline/claims';
import { readLedger, recheck, uncovered } from '../../../tools/content/pipeline/claimsLedger';
import { auditCatalogTexts, auditItemTexts, textFaults } from '../../../tools/content/pipeline/textAudit';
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

describe('plan sentences', () => {
  it.each([
    // The rook comes to the horse's rank; the horse steps away from it.
    ['a threat, then the threat parried', '4k4/9/9/9/9/9/9/n8/9/3K4R w - - 0 1', ['i0i2', 'a2b4'], ['This threatens to win the Black horse.', 'This parries the threat to the Black horse.']],
    // The horse jumps between two rooks that it attacks both.
    ['a double threat', '4k4/9/9/9/r3r4/9/9/1N7/9/3K5 w - - 0 1', ['b2c4'], ['This attacks two Black rooks at once: a double threat.']],
    // The rook attacks a pawn that a horse defends: taking it would lose the rook, so nothing is threatened.
    ['a defended pawn is no threat', '4k4/9/9/9/9/2n6/p8/9/9/3K4R w - - 0 1', ['i0i3'], ['']],
  ])('%s', (_what, fen, ucis, expected) => {
    const { en, cuc } = commented(fen, ucis);
    expect(en).toEqual(expected);
    const line = itemLines(cuc).lines[0];
    line.forEach((h, i) => {
      if (h.text?.includes('威胁')) expect(checkClaim(h.text.includes('化解') ? 'threat parried' : 'threat', line, i)).toBeNull();
    });
  });

  it('the audit rejects a threat the position does not hold', () => {
    const { cuc } = commented('4k4/9/9/9/9/9/9/n8/9/3K4R w - - 0 1', ['i0i2', 'a2b4']);
    const line = itemLines(cuc).lines[0];
    // Black's reply does not threaten anything: called a threat, the audit says so.
    expect(checkClaim('threat', [line[0], { ...line[1], text: '此着威胁要吃红车。' }], 1)).toBe('threatens nothing new');
    expect(checkClaim('threat', [{ ...line[0], text: '此着同时威胁两个黑马。' }], 0)).toBe('threatens M');
  });
});

describe('texts a player reads', () => {
  it.each([
    ['en', 'Hu Ronghua (Red) against Lü Qin, 21 April 2000.', []],
    ['en', '呂欽 (Red) against 胡榮華.', ['Chinese in a translation']],
    ['vi', '? cầm quân Đỏ gặp Lã Khâm.', ['a player written as "?"']],
    ['en', 'Hu Ronghua (Red) against Lü Qin, 2000.04.21.', ["a date not in the language's form"]],
    ['vi', 'Hồ Vinh Hoa cầm quân Đỏ, 2000年4月21日.', ['Chinese in a translation', "a date not in the language's form"]],
    ['zh', '胡荣华执红对吕钦，2000年4月21日。', []],
    ['en', 'Check! There is only one way to answer it?', []],
  ])('%s %s', (locale, text, faults) => {
    expect(textFaults(locale, text)).toEqual(faults);
  });

  it('finds every text of the committed items translated, no Chinese in Vietnamese and English, no "?" player, no comment out of reach', () => {
    const items = auditItemTexts(join(repo, 'content/data'));
    expect(items.items).toBeGreaterThan(1000);
    expect(items.faults.slice(0, 10)).toEqual([]);
    const catalog = auditCatalogTexts(repo);
    expect(catalog.texts).toBeGreaterThan(10000);
    expect(catalog.faults.slice(0, 10)).toEqual([]);
  }, 600_000);
});

describe('engine claims', () => {
  const ledger = readLedger(repo);

  it('have a search in the ledger for every claim of the committed books that rests on one', () => {
    expect(ledger).not.toBeNull();
    expect(ledger!.depth).toBeGreaterThanOrEqual(18);
    // A line changed or added without `make-items.mjs --claims` run over it shows here.
    expect(uncovered(repo, ledger!).slice(0, 10)).toEqual([]);
  }, 600_000);

  const engine = join(repo, process.env.BUILD_DIR ?? 'build', 'bin/pikafish');
  it.skipIf(!existsSync(engine) || !ledger)('hold when a sample of the ledger is searched again', async () => {
    // The first record of each kind and verdict: an engine result, a mistake, a defence that held, one that did not.
    const sample = ['result (engine)|held', 'mistake|held', 'defence to mate|held', 'defence to mate|forked'].flatMap((k) => ledger!.records.find((r) => `${r.claim}|${r.verdict}` === k && !(r.claim === 'defence to mate' && r.verdict === 'held' && r.best === r.move)) ?? []);
    expect(sample.length).toBeGreaterThanOrEqual(3);
    const pool = new Pool(1, engine);
    await pool.start();
    try {
      for (const r of sample) expect([r.claim, r.fen, await pool.with((e) => recheck(r, ledger!, (fen, depth) => e.search(fen, depth)))]).toEqual([r.claim, r.fen, true]);
    } finally {
      pool.stop();
    }
  }, 300_000);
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
