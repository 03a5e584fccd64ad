// Mutation fuzz over real and generated files: every mutated file yields games or one of the readers' own
// error texts, never another exception; random text fed to the PGN reader always yields well-formed games.

import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import fc from 'fast-check';
import { boardFromFen } from '../../board/rules/fen';
import { findKing, isMoveLegalForPlay } from '../../board/rules/legality';
import { type Side, initialBoard, otherSide } from '../../board/rules/model';
import { parseUciMove } from '../../board/rules/uci';
import { boardWith } from '../../board/rules/testBoards';
import { parseCblLibrary, parseCbrPosition } from './ccbridge';
import { rowsFromImportFile } from './importFile';
import { parsePgnGames } from './pgn';
import { chainTree, packCbl, packedCblPayload, writeCbl, writeCbr, writePackedCbl, writeXqf } from './testWriters';
import { mainlineFromTree } from './tree';
import type { ImportedGame, MoveTreeNode } from './types';
import { parseXqfPosition } from './xqf';

const dir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '__fixtures__/real');
const real = (name: string) => new Uint8Array(readFileSync(path.join(dir, name)));

const ERRORS = new Set([
  'CBR: file quá ngắn',
  'CBR: không phải file CBR',
  'CBR: thiếu Tướng',
  'CBR: phiên bản 1 không được hỗ trợ',
  'CBL: file quá ngắn',
  'CBL: không phải file CBL',
  'CBL: dữ liệu nén bị hỏng',
  'CBL: dữ liệu giải nén quá lớn',
  'XQF: file quá ngắn',
  'XQF: không phải file XQF',
  'XQF: không đọc được thế bàn (có thể bản mã hóa)',
  'XQF: hai quân cùng ô',
  'XQF: thiếu Tướng',
]);

/** Every move of the tree is playable from the start position, and the main line is the first-child chain. */
function checkGame(game: ImportedGame): void {
  const board = boardFromFen(game.fen);
  expect(findKing(board, 'red')).not.toBeNull();
  expect(findKing(board, 'black')).not.toBeNull();
  expect(game.uciMoves).toEqual(mainlineFromTree(game.moveTree));
  // A stop on the main line comes after the moves that were kept.
  for (const problem of game.problems ?? []) {
    expect(problem).toMatchObject({ kind: 'line_stopped', imported: true });
    expect(problem.ply).toBeGreaterThanOrEqual(1);
    if (!problem.variation) expect(problem.ply).toBeLessThanOrEqual(game.uciMoves.length + 1);
  }
  const start: Side = game.fen.split(' ')[1] === 'b' ? 'black' : 'red';
  const pending: { list: MoveTreeNode[]; board: typeof board; side: Side }[] = [{ list: game.moveTree, board, side: start }];
  let checked = 0;
  while (pending.length > 0 && checked < 3000) {
    const { list, board: b, side } = pending.pop()!;
    for (const node of list) {
      const m = parseUciMove(node.uci);
      expect(m).not.toBeNull();
      expect(isMoveLegalForPlay(b, m!.from, m!.to, side).ok).toBe(true);
      checked += 1;
      if (node.children.length === 0) continue;
      const next = b.map((row) => row.slice());
      next[m!.to.row][m!.to.col] = next[m!.from.row][m!.from.col];
      next[m!.from.row][m!.from.col] = null;
      pending.push({ list: node.children, board: next, side: otherSide(side) });
    }
  }
}

function expectGamesOrOwnError(read: () => ImportedGame[]): void {
  let games: ImportedGame[];
  try {
    games = read();
  } catch (error) {
    expect(error).toBeInstanceOf(Error);
    expect(ERRORS.has((error as Error).message)).toBe(true);
    return;
  }
  games.forEach(checkGame);
}

/** Random damage: byte changes, a cut, an insertion, or a copied block. */
const mutation = fc.oneof(
  fc.record({ kind: fc.constant('set' as const), at: fc.nat(), values: fc.array(fc.integer({ min: 0, max: 255 }), { minLength: 1, maxLength: 8 }) }),
  fc.record({ kind: fc.constant('cut' as const), at: fc.nat() }),
  fc.record({ kind: fc.constant('insert' as const), at: fc.nat(), values: fc.array(fc.integer({ min: 0, max: 255 }), { minLength: 1, maxLength: 16 }) }),
  fc.record({ kind: fc.constant('copy' as const), from: fc.nat(), at: fc.nat(), length: fc.integer({ min: 1, max: 64 }) }),
);

type Mutation = { kind: 'set' | 'cut' | 'insert' | 'copy'; at: number; values?: number[]; from?: number; length?: number };

function mutate(bytes: Uint8Array, steps: readonly Mutation[]): Uint8Array {
  let out = bytes.slice();
  for (const step of steps) {
    const at = out.length === 0 ? 0 : step.at % (out.length + 1);
    if (step.kind === 'set') for (let i = 0; i < step.values!.length && at + i < out.length; i++) out[at + i] = step.values![i];
    else if (step.kind === 'cut') out = out.slice(0, at);
    else if (step.kind === 'insert') out = Uint8Array.from([...out.subarray(0, at), ...step.values!, ...out.subarray(at)]);
    else if (out.length > 0) {
      const from = step.from! % out.length;
      const block = out.slice(from, from + step.length!);
      out = Uint8Array.from([...out.subarray(0, at), ...block, ...out.subarray(at)]);
    }
  }
  return out;
}

const mutations = fc.array(mutation, { minLength: 1, maxLength: 4 });
// Damage is more telling where the readers look: the header and the start of the move data.
const focused = (offsets: number[]) =>
  fc.array(
    fc.record({ kind: fc.constant('set' as const), at: fc.constantFrom(...offsets).chain((o) => fc.integer({ min: o, max: o + 40 })), values: fc.array(fc.integer({ min: 0, max: 255 }), { minLength: 1, maxLength: 4 }) }),
    { minLength: 1, maxLength: 3 },
  );

const opening = chainTree(['h2e2', 'h9g7', 'h0g2', 'i9h9', 'i0h0', 'b9c7']);
opening[0].children.push({ uci: 'b9c7', children: [], comment: 'alternative' });
const generatedCbr = writeCbr({ board: initialBoard(), title: 'T', red: 'A', black: 'B', openingComment: 'hi', moves: opening });

const XQF_FIXTURES = ['xqf-v10-test1.xqf', 'xqf-v12-bad-move.xqf', 'xqf-v18-huang-vs-feng.xqf', 'xqf-v13-opening.xqf'];

describe('mutated binary files', () => {
  test.each(XQF_FIXTURES)('%s', (name) => {
    const bytes = real(name);
    fc.assert(fc.property(mutations, (steps) => expectGamesOrOwnError(() => [parseXqfPosition(mutate(bytes, steps))])), { numRuns: 60 });
    fc.assert(fc.property(focused([0, 12, 16, 48, 1024, 1032]), (steps) => expectGamesOrOwnError(() => [parseXqfPosition(mutate(bytes, steps))])), { numRuns: 60 });
  });

  test('generated XQF files of every key scheme', () => {
    fc.assert(
      fc.property(fc.constantFrom(10, 11, 12, 18), fc.integer({ min: 0, max: 255 }), mutations, (version, seed, steps) => {
        const bytes = writeXqf({ version, seed, board: initialBoard(), moves: opening, openingComment: [0xd4, 0xad] });
        expectGamesOrOwnError(() => [parseXqfPosition(mutate(bytes, steps))]);
      }),
      { numRuns: 80 },
    );
  });

  test.each([
    ['cbr-test.cbr', real],
    ['cbr-test2.cbr', real],
    ['generated', () => generatedCbr],
  ] as const)('CCBridge record %s', (name, load) => {
    const bytes = load(name);
    fc.assert(fc.property(mutations, (steps) => expectGamesOrOwnError(() => [parseCbrPosition(mutate(bytes, steps))])), { numRuns: 60 });
    fc.assert(fc.property(focused([0, 2116, 2120, 2200, 2214, 2218, 2230]), (steps) => expectGamesOrOwnError(() => [parseCbrPosition(mutate(bytes, steps))])), { numRuns: 60 });
  });

  test('CCBridge library', () => {
    const lib = writeCbl('Lib', [generatedCbr, writeCbr({ board: boardWith({ e0: 'K', d9: 'k' }) }), generatedCbr]);
    const realLib = real('cbl-1956-national-93-games.cbl').slice(0, 64 + 4096 * 3);
    for (const bytes of [lib, realLib]) {
      fc.assert(fc.property(mutations, (steps) => expectGamesOrOwnError(() => parseCblLibrary(mutate(bytes, steps)).ok)), { numRuns: 40 });
    }
  });

  test('compressed CCBridge library: damaged stream bytes', () => {
    const generated = writePackedCbl({ name: 'Lib', games: [{ board: initialBoard(), title: 'T', openingComment: 'c', moves: opening }] });
    for (const [bytes, runs] of [
      [real('cbl-endgame-patterns.cbl'), 25],
      [generated, 80],
    ] as const) {
      fc.assert(fc.property(mutations, (steps) => expectGamesOrOwnError(() => parseCblLibrary(mutate(bytes, steps)).ok)), { numRuns: runs });
      fc.assert(fc.property(focused([0, 8, 12, 16, 20]), (steps) => expectGamesOrOwnError(() => parseCblLibrary(mutate(bytes, steps)).ok)), { numRuns: runs });
    }
    // Each run unpacks and reads a whole library: several seconds in all, many more on a busy machine.
  }, 90_000);

  test('compressed CCBridge library: damaged unpacked data, packed again', () => {
    // Damage inside the unpacked records reaches the record reader, which a damaged stream mostly does not.
    const realPayload = new Uint8Array(inflateSync(real('cbl-endgame-patterns.cbl').subarray(20))).slice(0, 6000);
    const generated = packedCblPayload({
      games: [
        { board: initialBoard(), title: 'T', openingComment: 'c', moves: opening },
        { board: boardWith({ e0: 'K', d9: 'k', c6: 'P' }), side: 'black', moves: chainTree(['d9d8', 'c6c7']) },
      ],
    });
    for (const payload of [realPayload, generated]) {
      fc.assert(fc.property(mutations, (steps) => expectGamesOrOwnError(() => parseCblLibrary(packCbl(mutate(payload, steps))).ok)), { numRuns: 80 });
    }
  });

  test('the file layer turns every damaged file into rows or a count', async () => {
    const files: [string, Uint8Array][] = [
      ['a.xqf', real('xqf-v18-huang-vs-feng.xqf')],
      ['a.cbr', real('cbr-test.cbr')],
      ['a.pgn', real('pgn-gbk-online.pgn')],
      ['a.cbl', writePackedCbl({ games: [{ board: initialBoard(), title: 'T', moves: opening }] })],
      ['a.fen', new TextEncoder().encode('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1\n')],
    ];
    await fc.assert(
      fc.asyncProperty(fc.constantFrom(...files), mutations, async ([name, bytes], steps) => {
        const result = await rowsFromImportFile({ name, readBytes: async () => mutate(bytes, steps) });
        expect(result.invalidCount).toBeGreaterThanOrEqual(0);
        expect(result.rows.length + result.invalidCount).toBeGreaterThan(0);
        for (const row of result.rows) expect(typeof row.title).toBe('string');
        // Everything counted as invalid says why; every other problem belongs to an imported row.
        expect(result.problems.filter((p) => !p.imported)).toHaveLength(result.invalidCount);
        expect(result.problems.filter((p) => p.imported)).toEqual(result.rows.flatMap((r) => r.problems ?? []));
      }),
      { numRuns: 80 },
    );
  });
});

describe('random text to the PGN reader', () => {
  const pieces = fc.constantFrom(
    '[Event "x"]\n', '[FEN "4k4/9/9/9/9/9/9/9/4A4/3K5 b"]\n', '[FEN "bad"]\n', '1.', ' ', '\n', '{c}', '{', '}', ';note\n', '(', ')', '$1', '1-0', '*',
    '炮二平五', '马８进７', '前炮进二', '中兵平四', '四兵进一', '一兵平五', '[TitleA "\n', 'x"]\n', '后车退一', 'Ｃ２＝５', '+P+1', 'h2e2', 'h9-g7', 'e0e1', 'C2.5', 'H8+7', '！', '﻿', '\r\n',
  );
  test('token soup', () => {
    fc.assert(
      fc.property(fc.array(pieces, { maxLength: 60 }), (parts) => {
        const { ok, invalidCount, problems } = parsePgnGames(parts.join(''));
        expect(Number.isInteger(invalidCount) && invalidCount >= 0).toBe(true);
        expect(problems).toHaveLength(invalidCount);
        ok.forEach(checkGame);
        // In text the main line stops right after its last kept move.
        for (const game of ok) for (const p of game.problems ?? []) if (!p.variation) expect(p.ply).toBe(game.uciMoves.length + 1);
      }),
      { numRuns: 300 },
    );
  });

  test('arbitrary strings', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'binary', maxLength: 400 }), (text) => {
        const { ok, invalidCount } = parsePgnGames(text);
        expect(ok.length + invalidCount).toBeGreaterThan(0);
        ok.forEach(checkGame);
      }),
      { numRuns: 300 },
    );
  });

  test('mutated real PGN text', () => {
    const text = new TextDecoder().decode(real('pgn-utf8-chinese-moves.pgn')).slice(0, 4000);
    fc.assert(
      fc.property(fc.nat(), fc.nat(), fc.string({ maxLength: 12 }), (at, cut, insert) => {
        const a = at % text.length;
        const mutated = text.slice(0, a) + insert + text.slice(a + (cut % 20));
        parsePgnGames(mutated).ok.forEach(checkGame);
      }),
      { numRuns: 100 },
    );
  }, 60_000);
});
