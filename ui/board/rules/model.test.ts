import {
  cloneBoard,
  colToFile,
  fileToCol,
  findPiecesOnFile,
  getSquare,
  initialBoard,
  isInPalace,
  pieceOf,
  samePiece,
  setSquare,
  type Board,
} from './model';
import { INITIAL_FEN, boardFromFen, boardToFen, sideFromFen } from './fen';
import { coordToUci, moveToUci, parseUciInfoLine, parseUciMove, uciToCoord } from './uci';
import { boardWith } from './testBoards';

describe('board model', () => {
  it('lays out the initial position with shared pieces and new rows', () => {
    const a = initialBoard();
    const b = initialBoard();
    expect(a[0].map((p) => p?.type)).toEqual(['X', 'M', 'T', 'S', 'Tg', 'S', 'T', 'M', 'X']);
    expect(a[9].map((p) => p?.side)).toEqual(Array(9).fill('black'));
    expect(a[2][1]).toEqual({ type: 'P', side: 'red' });
    expect(a[6].map((p) => p?.type ?? null)).toEqual(['C', null, 'C', null, 'C', null, 'C', null, 'C']);
    expect(a[0]).not.toBe(b[0]);
    expect(a[0][4]).toBe(b[0][4]);
    expect(a[0][4]).toBe(pieceOf('Tg', 'red'));
  });

  it('compares pieces by type and side, not identity', () => {
    expect(samePiece({ type: 'M', side: 'red' }, pieceOf('M', 'red'))).toBe(true);
    expect(samePiece({ type: 'M', side: 'black' }, pieceOf('M', 'red'))).toBe(false);
    expect(samePiece(null, null)).toBe(true);
    expect(samePiece(null, pieceOf('M', 'red'))).toBe(false);
  });

  it.each([
    ['not an array', 'nope'],
    ['too few rows', [[null]]],
    ['holes and garbage cells', [[{ type: 'X', side: 'red' }, 5, 'x'], undefined]],
  ])('normalises a malformed board (%s) to 10 by 9', (_label, input) => {
    const b = cloneBoard(input as unknown as Board);
    expect(b).toHaveLength(10);
    for (const row of b) expect(row).toHaveLength(9);
    expect(b.flat().filter(Boolean).length).toBeLessThanOrEqual(1);
  });

  it('copies rows and shares pieces when cloning', () => {
    const a = initialBoard();
    const b = cloneBoard(a);
    b[0][0] = null;
    expect(a[0][0]).not.toBeNull();
    expect(b[9][4]).toBe(a[9][4]);
  });

  it('reads and writes squares safely', () => {
    const b = [] as unknown as Board;
    expect(getSquare(b, 0, 0)).toBeNull();
    setSquare(b, 2, 3, pieceOf('C', 'red'));
    expect(getSquare(b, 2, 3)).toEqual({ type: 'C', side: 'red' });
    setSquare(b, 9, 0, pieceOf('C', 'red'));
    setSquare(b, 0, 10, pieceOf('C', 'red'));
    expect(getSquare(b, 9, 0)).toBeNull();
    expect(getSquare(b, -1, 0)).toBeNull();
  });

  it.each([
    [1, 'red', 8],
    [9, 'red', 0],
    [1, 'black', 0],
    [9, 'black', 8],
    [5, 'red', 4],
  ] as const)('file %i of %s is column %i and back', (file, side, col) => {
    expect(fileToCol(file, side)).toBe(col);
    expect(colToFile(col, side)).toBe(file);
  });

  it('finds pieces on a file in ascending rows and knows the palaces', () => {
    const b = boardWith({ a0: 'R', a5: 'R', a9: 'r', a3: 'P' });
    expect(findPiecesOnFile(b, 'X', 'red', 9)).toEqual([
      { col: 0, row: 0 },
      { col: 0, row: 5 },
    ]);
    expect(findPiecesOnFile(b, 'X', 'black', 1)).toEqual([{ col: 0, row: 9 }]);
    expect(isInPalace(3, 2, 'red')).toBe(true);
    expect(isInPalace(3, 3, 'red')).toBe(false);
    expect(isInPalace(5, 7, 'black')).toBe(true);
    expect(isInPalace(4, 1, 'black')).toBe(false);
    expect(isInPalace(6, 9, 'black')).toBe(false);
  });
});

describe('FEN', () => {
  it('writes the initial position and reads it back', () => {
    expect(boardToFen(initialBoard(), 'red')).toBe(INITIAL_FEN);
    expect(boardFromFen(INITIAL_FEN)).toEqual(initialBoard());
    expect(boardFromFen(INITIAL_FEN)[0][4]).toBe(pieceOf('Tg', 'red'));
  });

  it('writes side and move number', () => {
    const b = boardWith({ e0: 'K', d9: 'k', c4: 'p' });
    expect(boardToFen(b, 'black', 7)).toBe('3k5/9/9/9/9/2p6/9/9/9/4K4 b - - 0 7');
  });

  it.each([
    ['9/9/9/9/9/9/9/9/9 w', 'FEN không hợp lệ: cần 10 hàng, có 9'],
    ['', 'FEN không hợp lệ: cần 10 hàng, có 1'],
    ['rhbakabhr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w', "FEN ký tự không hợp lệ: 'h'"],
    ['rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKEBNR w', "FEN ký tự không hợp lệ: 'E'"],
    ['rnbakabnr/9/1c5c1/p1p1p1p1p/9/0/P1P1P1P1P/1C5C1/9/RNBAKABNR w', "FEN ký tự không hợp lệ: '0'"],
  ])('rejects %j', (fen, message) => {
    expect(() => boardFromFen(fen)).toThrow(message);
  });

  it('keeps the first nine of an over-long rank and fills short ranks with empty cells', () => {
    const b = boardFromFen('rnbakabnrr/9/9/9/9/9/9/9/9/4K w');
    expect(b[9].map((p) => p?.type)).toEqual(['X', 'M', 'T', 'S', 'Tg', 'S', 'T', 'M', 'X']);
    expect(b[0][4]).toEqual({ type: 'Tg', side: 'red' });
    expect(b[0].filter(Boolean)).toHaveLength(1);
    // characters past the ninth column are ignored even when they are not FEN letters
    expect(() => boardFromFen('9z/9/9/9/9/9/9/9/9/9')).not.toThrow();
  });

  it.each([
    [INITIAL_FEN, 'red'],
    ['9/9/9/9/9/9/9/9/9/9 b - - 0 1', 'black'],
    ['9/9/9/9/9/9/9/9/9/9', null],
    ['9/9/9/9/9/9/9/9/9/9 r', null],
  ] as const)('sideFromFen(%j) is %j', (fen, side) => {
    expect(sideFromFen(fen)).toBe(side);
  });
});

describe('UCI squares and moves', () => {
  it('converts squares both ways', () => {
    expect(coordToUci({ col: 7, row: 2 })).toBe('h2');
    expect(uciToCoord('a0')).toEqual({ col: 0, row: 0 });
    expect(uciToCoord('i9')).toEqual({ col: 8, row: 9 });
    expect(moveToUci({ col: 7, row: 2 }, { col: 4, row: 2 })).toBe('h2e2');
  });

  it.each(['', 'a', 'A1', 'j1', 'a10', 'a-1', 'ax'])('uciToCoord(%j) is null', (text) => {
    expect(uciToCoord(text)).toBeNull();
  });

  it('parses moves and ignores trailing characters', () => {
    expect(parseUciMove('h2e2')).toEqual({ from: { col: 7, row: 2 }, to: { col: 4, row: 2 } });
    expect(parseUciMove('h9g7+extra')).toEqual({ from: { col: 7, row: 9 }, to: { col: 6, row: 7 } });
  });

  it.each(['', 'h2e', 'H2E2', 'j2e2', 'h2k2'])('parseUciMove(%j) is null', (text) => {
    expect(parseUciMove(text)).toBeNull();
  });

  it.each([
    [
      'info depth 12 seldepth 18 multipv 1 score cp -35 nodes 99 pv h2e2 h9g7',
      { depth: 12, scoreCp: -35, mate: null, pv: 'h2e2 h9g7' },
    ],
    ['info score mate 3', { depth: null, scoreCp: null, mate: 3, pv: null }],
    ['info score mate -2 depth 20 pv', { depth: 20, scoreCp: null, mate: -2, pv: '' }],
    ['info score cp 10 score cp 25', { depth: null, scoreCp: 25, mate: null, pv: null }],
    ['info score cp 10 lowerbound depth 9', { depth: 9, scoreCp: 10, mate: null, pv: null }],
    ['info string hello', { depth: null, scoreCp: null, mate: null, pv: null }],
    ['info depth  7   pv  a0a1   b9c7 ', { depth: 7, scoreCp: null, mate: null, pv: 'a0a1 b9c7' }],
  ])('parses %j', (line, expected) => {
    expect(parseUciInfoLine(line)).toEqual(expected);
  });

  it('gives not-a-number for missing or non-numeric values', () => {
    expect(parseUciInfoLine('info depth x')?.depth).toBeNaN();
    expect(parseUciInfoLine('info score cp')?.scoreCp).toBeNaN();
    expect(parseUciInfoLine('info depth')?.depth).toBeNaN();
  });

  it.each(['bestmove h2e2', 'Info depth 3', 'info', 'infodepth 3', ''])('ignores %j', (line) => {
    expect(parseUciInfoLine(line)).toBeNull();
  });
});
