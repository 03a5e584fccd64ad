import fc from 'fast-check';
import { act, renderHook } from '@testing-library/react';
import i18next from 'i18next';
import { applyNotation, computeDestination, forwardDir, notationFromMove, parseNotation } from './notation';
import { formatNotationForLocale, notationLocaleOf } from './notationDisplay';
import { useLocalizedNotation } from '../useLocalizedNotation';
import { legalMovesFor } from './legality';
import { type Board, type Side, cloneBoard, findPiecesOnFile, colToFile, initialBoard, otherSide } from './model';
import { moveToUci, parseUciMove } from './uci';
import { boardWith, seededRandom, sq } from './testBoards';

describe('parseNotation', () => {
  it.each([
    ['Tg5.1', { disambig: null, type: 'Tg', fromFile: 5, action: 'advance', target: 1, flags: [] }],
    ['P2-5', { disambig: null, type: 'P', fromFile: 2, action: 'sideways', target: 5, flags: [] }],
    ['M8/7', { disambig: null, type: 'M', fromFile: 8, action: 'retreat', target: 7, flags: [] }],
    ['hX1.2', { disambig: 'rear', type: 'X', fromFile: 1, action: 'advance', target: 2, flags: [] }],
    ['tC5-4', { disambig: 'front', type: 'C', fromFile: 5, action: 'sideways', target: 4, flags: [] }],
    ['X2.3(S)(T)', { disambig: null, type: 'X', fromFile: 2, action: 'advance', target: 3, flags: ['check', 'captureAdvisor'] }],
    ['X2.3 (T)', { disambig: null, type: 'X', fromFile: 2, action: 'advance', target: 3, flags: ['check'] }],
    ['  T3.5 ', { disambig: null, type: 'T', fromFile: 3, action: 'advance', target: 5, flags: [] }],
    ['X2.12abc', { disambig: null, type: 'X', fromFile: 2, action: 'advance', target: 12, flags: [] }],
    ['X2.-3', { disambig: null, type: 'X', fromFile: 2, action: 'advance', target: -3, flags: [] }],
  ])('reads %j', (text, expected) => {
    expect(parseNotation(text)).toEqual({ raw: text, ...expected });
  });

  it.each(['', null, undefined, 'x2.3', 'X0.3', 'X2+3', 'X2.', 'Q2.5', 'X2.a', 'tQ1.1', 'hh1.1', '(T)'])('refuses %j', (text) => {
    expect(parseNotation(text)).toBeNull();
  });
});

describe('computeDestination', () => {
  const parsed = (t: string) => parseNotation(t)!;
  it.each([
    ['P2-5', 'h2', 'red', 'e2'],
    ['X1.3', 'i0', 'red', 'i3'],
    ['X1/3', 'a6', 'black', 'a9'],
    ['X1.3', 'a9', 'black', 'a6'],
    ['M8.7', 'h9', 'black', 'g7'],
    ['M2.1', 'h0', 'red', 'i2'],
    ['M2.5', 'h0', 'red', null],
    ['M2.4', 'h0', 'red', 'f1'],
    ['T3.5', 'g0', 'red', 'e2'],
    ['T3.4', 'g0', 'red', null],
    ['S6.5', 'd0', 'red', 'e1'],
    ['C5.1', 'e3', 'red', 'e4'],
    ['C5.2', 'e3', 'red', null],
    ['C5/1', 'e3', 'red', null],
    ['X1.0', 'i0', 'red', null],
    ['X1-0', 'i0', 'red', null],
  ] as const)('%s from %s for %s', (text, from, side, to) => {
    expect(computeDestination(parsed(text), sq(from), side)).toEqual(to ? sq(to) : null);
  });

  it('leaves the board edge to the caller', () => {
    expect(computeDestination(parsed('X1.5'), sq('i6'), 'red')).toEqual({ col: 8, row: 11 });
    expect(computeDestination(parsed('X1/3'), sq('a9'), 'black')).toEqual({ col: 0, row: 12 });
    expect(forwardDir('red')).toBe(1);
    expect(forwardDir('black')).toBe(-1);
  });
});

describe('applyNotation', () => {
  const KINGS = { d0: 'K', f9: 'k' };

  it.each([
    ['P2-5', 'red', 'h2', 'e2'],
    ['C7.1', 'red', 'c3', 'c4'],
    ['M8.7', 'black', 'h9', 'g7'],
    ['T7.5', 'red', 'c0', 'e2'],
    ['S6.5', 'red', 'd0', 'e1'],
    ['Tg5.1', 'red', 'e0', 'e1'],
    ['P8.7', 'black', 'h7', 'h0'],
  ] as const)('%s for %s on the initial board', (text, side, from, to) => {
    const board = initialBoard();
    const res = applyNotation(board, text, side);
    expect(res.ok).toBe(true);
    if (!res.ok) return;
    expect(moveToUci(res.move.from, res.move.to)).toBe(from + to);
    expect(res.move.side).toBe(side);
    expect(res.move.notation).toBe(text);
    expect(res.newBoard[sq(to).row][sq(to).col]).toEqual(board[sq(from).row][sq(from).col]);
    expect(res.newBoard[sq(from).row][sq(from).col]).toBeNull();
    expect(board).toEqual(initialBoard());
  });

  it('records the capture and the flags', () => {
    const res = applyNotation(initialBoard(), 'P8.7(S)', 'black');
    expect(res).toMatchObject({ ok: true, move: { captured: { type: 'M', side: 'red' }, flags: ['captureAdvisor'] } });
    const plain = applyNotation(initialBoard(), 'P2-5', 'red');
    expect(plain.ok && 'flags' in plain.move).toBe(false);
    expect(plain.ok && 'captured' in plain.move).toBe(false);
  });

  it.each([
    ['Q2.5', 'red', 'Không parse được ký pháp "Q2.5"'],
    ['C5/1', 'red', 'Không tính được nước hợp lệ cho "C5/1"'],
    ['C5.2', 'red', 'Không tính được nước hợp lệ cho "C5.2"'],
    ['C4.1', 'red', 'Không tìm thấy quân C bên red trên lộ 4'],
    ['X2.1', 'black', 'Không tìm thấy quân X bên black trên lộ 2'],
    ['X9-8', 'red', 'Không tính được nước hợp lệ cho "X9-8"'],
  ] as const)('%s for %s fails', (text, side, reason) => {
    expect(applyNotation(initialBoard(), text, side)).toEqual({ ok: false, reason });
  });

  // Two red rooks on file 1 (column 8): the front one is the one further up the board.
  it.each([
    ['X1.2', { i0: 'R', i4: 'R' }, 'i4i6'],
    ['X1.2', { i0: 'R', i4: 'R', i6: 'p' }, 'i4i6'],
    ['X1.2', { i0: 'R', i4: 'R', i6: 'N' }, 'i0i2'],
    ['X1.6', { i0: 'R', i4: 'R' }, 'i0i6'],
    ['X1/2', { i3: 'R', i7: 'R' }, 'i3i1'],
    ['X1/2', { i1: 'R', i7: 'R' }, 'i7i5'],
    ['tX1.2', { i0: 'R', i4: 'R' }, 'i4i6'],
    ['hX1.2', { i0: 'R', i4: 'R' }, 'i0i2'],
    ['X1-3', { i0: 'R', i4: 'R' }, 'i4g4'],
  ])('%s with rooks %o moves %s', (text, rooks, expected) => {
    const res = applyNotation(boardWith({ ...KINGS, ...rooks }), text, 'red');
    expect(res.ok && moveToUci(res.move.from, res.move.to)).toBe(expected);
  });

  it('moves exactly the named rook with a prefix, or fails', () => {
    expect(applyNotation(boardWith({ ...KINGS, i0: 'R', i4: 'R', i2: 'N' }), 'hX1.2', 'red')).toEqual({
      ok: false,
      reason: 'Không tính được nước hợp lệ cho "hX1.2"',
    });
    // Black counts from its own right: file 1 is column 0, front is the lower row.
    const res = applyNotation(boardWith({ ...KINGS, a9: 'r', a5: 'r' }), 'tX1.2', 'black');
    expect(res.ok && moveToUci(res.move.from, res.move.to)).toBe('a5a3');
  });
});

describe('notationFromMove', () => {
  it.each([
    [initialBoard(), 'h2e2', 'P2-5'],
    [initialBoard(), 'h9g7', 'M8.7'],
    [boardWith({ a0: 'R', e0: 'K', d9: 'k' }), 'a0a1', 'X9.1'],
    [boardWith({ a5: 'r', e0: 'K', d9: 'k' }), 'a5a7', 'X1/2'],
    [boardWith({ c2: 'N', e0: 'K', d9: 'k' }), 'c2b0', 'M7/8'],
    [boardWith({ e1: 'K', d9: 'k' }), 'e1d1', 'Tg5-6'],
    [boardWith({ e0: 'K', d9: 'k' }), 'e0e1', 'Tg5.1'],
    [boardWith({ e0: 'K', d9: 'k', e5: 'P' }), 'e5d5', 'C5-6'],
    [boardWith({ e0: 'K', d9: 'k', c6: 'p' }), 'c6c5', 'C3.1'],
    [boardWith({ e0: 'K', d9: 'k', g0: 'B' }), 'g0e2', 'T3.5'],
    [boardWith({ e0: 'K', d9: 'k', e8: 'a' }), 'e8f9', 'S5/6'],
    [boardWith({ e0: 'K', d9: 'k', i0: 'R', i4: 'R' }), 'i4i6', 'tX1.2'],
    [boardWith({ e0: 'K', d9: 'k', i0: 'R', i4: 'R' }), 'i0i2', 'hX1.2'],
    [boardWith({ e0: 'K', d9: 'k', a9: 'r', a5: 'r' }), 'a5a3', 'tX1.2'],
    [boardWith({ e0: 'K', d9: 'k', a9: 'r', a5: 'r' }), 'a9a8', 'hX1.1'],
    [boardWith({ d0: 'K', d9: 'k', e5: 'P', e6: 'P', e7: 'P' }), 'e7e8', 'tC5.1'],
    [boardWith({ d0: 'K', d9: 'k', e5: 'P', e6: 'P', e7: 'P' }), 'e6d6', 'C5-6'],
    [boardWith({ d0: 'K', d9: 'k', e5: 'P', e6: 'P', e7: 'P' }), 'e5f5', 'hC5-4'],
    [boardWith({ d0: 'K', f9: 'k', e4: 'p', e3: 'p', e2: 'p' }), 'e3d3', 'C5-4'],
  ] as [Board, string, string][])('%#: %s is %s', (board, uci, expected) => {
    const { from, to } = parseUciMove(uci)!;
    expect(notationFromMove(board, from, to, board[from.row][from.col]!)).toBe(expected);
  });

  it('leaves the middle one of three pawns without a prefix, which the reader takes as the front one', () => {
    const board = boardWith({ d0: 'K', d9: 'k', e5: 'P', e6: 'P', e7: 'P' });
    const res = applyNotation(board, 'C5-6', 'red');
    expect(res.ok && moveToUci(res.move.from, res.move.to)).toBe('e7d7');
  });
});

/** A random playout: at every ply the written notation, read back, must give the same move. */
function playoutRoundTrip(seed: number, plies: number): void {
  const random = seededRandom(seed);
  let board = initialBoard();
  let side: Side = 'red';
  for (let ply = 0; ply < plies; ply++) {
    const moves = legalMovesFor(board, side);
    if (moves.length === 0) return;
    const captures = moves.filter((m) => board[m.to.row][m.to.col]);
    const pool = captures.length > 0 && random() < 0.4 ? captures : moves;
    const { from, to } = pool[Math.floor(random() * pool.length)];
    const piece = board[from.row][from.col]!;
    const text = notationFromMove(board, from, to, piece);
    const res = applyNotation(board, text, side);
    expect(res.ok, text).toBe(true);
    if (!res.ok) return;
    const onFile = findPiecesOnFile(board, piece.type, side, colToFile(from.col, side));
    const middle = onFile.length > 2 && !/^[th]/.test(text);
    if (!middle) {
      expect(moveToUci(res.move.from, res.move.to), `${text} at ply ${ply}`).toBe(moveToUci(from, to));
      expect(res.newBoard).toEqual((() => {
        const b = cloneBoard(board);
        b[to.row][to.col] = piece;
        b[from.row][from.col] = null;
        return b;
      })());
    }
    board = cloneBoard(board);
    board[to.row][to.col] = piece;
    board[from.row][from.col] = null;
    side = otherSide(side);
  }
}

describe('notation round trip', () => {
  it('writes and reads back every move of random playouts', () => {
    fc.assert(
      fc.property(fc.integer({ min: 1, max: 2 ** 31 - 1 }), (seed) => playoutRoundTrip(seed, 80)),
      { numRuns: 25, seed: 42 },
    );
  });
});

describe('display forms', () => {
  it.each([
    ['P2-5', 'en', 'C2-5'],
    ['P2-5', 'zh', '炮2-5'],
    ['P2-5', 'zh-Hant', '炮2-5'],
    ['C7.1', 'en', 'P7.1'],
    ['C7.1', 'zh', '兵7.1'],
    ['tX1.2(T)', 'en', 'tR1.2(T)'],
    ['tX1.2(T)', 'zh', 't车1.2(T)'],
    ['tX1.2(T)', 'zh-Hant', 't車1.2(T)'],
    ['Q2.5', 'en', 'Q2.5'],
    ['Tg5.1', 'en', 'K5.1'],
    ['Tg5.1', 'zh', '帅5.1'],
    ['Tg5.1', 'zh-Hant', '帥5.1'],
    ['M8.7', 'zh', '马8.7'],
    ['M8.7', 'zh-Hant', '馬8.7'],
    ['hM2.3', 'en', 'hH2.3'],
    ['T3.5', 'en', 'E3.5'],
    ['S4.5', 'zh', '士4.5'],
    ['X2.3 (T)', 'en', 'R2.3(T)'],
    ['X2.3(S)(T)', 'en', 'R2.3(S)(T)'],
    ['X2.3 (T)', 'vi', 'X2.3 (T)'],
    ['', 'en', ''],
  ])('%j in %s is %j', (text, locale, expected) => {
    expect(formatNotationForLocale(text, locale)).toBe(expected);
  });

  it('maps interface locales to notation locales', () => {
    expect(['vi', 'en', 'zh', 'zh-Hant', 'fr', undefined].map((l) => notationLocaleOf(l))).toEqual([
      'vi',
      'en',
      'zh',
      'zh-Hant',
      'vi',
      'vi',
    ]);
  });

  it('follows the interface language in move lists', async () => {
    const { result } = renderHook(() => useLocalizedNotation());
    // Before the string tables are set up the notation stays Vietnamese.
    expect(result.current.locale).toBe('vi');
    expect(result.current.format('P2-5')).toBe('P2-5');
    await act(async () => {
      await i18next.init({ lng: 'en', resources: {} });
    });
    expect(result.current.locale).toBe('en');
    expect(result.current.format('P2-5')).toBe('C2-5');
    await act(async () => {
      await i18next.changeLanguage('zh-Hant');
    });
    expect(result.current.format('M8.7')).toBe('馬8.7');
  });
});
