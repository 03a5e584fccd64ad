import { describe, expect, it } from 'vitest';
import { boardToPlacement } from '../../board/rules/fen';
import {
  type Grid,
  type Layout,
  blankUncertainPieces,
  layoutScoresToBoard,
  layoutToUnorientedBoard,
  processRecognizeReply,
  recolorByFill,
  recolorIllegalPieces,
  rotateBoard180,
  sanitizeRecognizedBoard,
  shouldRotateRecognizedBoard,
} from './postprocess';

// Layout rows as text, row 0 = top of the photograph.
const L = (...rows: string[]): Layout => rows.map((r) => r.split(''));
const grid = (value: number): Grid => Array.from({ length: 10 }, () => Array(9).fill(value));
const put = (g: Grid, cells: [number, number, number][]): Grid => {
  const out = g.map((r) => [...r]);
  for (const [r, c, v] of cells) out[r][c] = v;
  return out;
};
const EMPTY = Array(10).fill('.........') as string[];
const rows = (edit: Record<number, string>) => EMPTY.map((r, i) => edit[i] ?? r);
const text = (layout: Layout) => layout.map((r) => r.join(''));

describe('shape check', () => {
  it.each([
    ['nine rows', L(...EMPTY.slice(0, 9)), 'layout must be 10×9'],
    ['a short row', L(...rows({ 3: '........' })), 'layout must be 10×9'],
    ['an unknown label', L(...rows({ 3: '....Q....' })), 'unexpected layout cell Q'],
    ['not a list', 'junk', 'layout must be 10×9'],
  ])('%s fails', (_n, layout, message) => {
    expect(() => processRecognizeReply({ layout })).toThrow(message);
  });
});

describe('blankUncertainPieces', () => {
  const layout = L(...rows({ 0: 'rx.k.....' }));
  it.each([
    ['0.4999 blanks the piece', 0.4999, 'rx.k.....'.replace('r', '.')],
    ['exactly 0.5 keeps it', 0.5, 'rx.k.....'],
  ])('%s; "x" never changes', (_n, score, expected) => {
    const scores = put(grid(1), [
      [0, 0, score],
      [0, 1, 0.01],
    ]);
    expect(text(blankUncertainPieces(layout, scores))[0]).toBe(expected);
  });

  it.each([
    ['no scores', undefined],
    ['nine rows of scores', grid(0).slice(0, 9)],
  ])('%s: unchanged', (_n, scores) => {
    expect(blankUncertainPieces(layout, scores)).toBe(layout);
  });

  it('a missing score keeps the piece', () => {
    const scores = grid(0.1).map((r, i) => (i === 0 ? [] : r));
    expect(text(blankUncertainPieces(layout, scores))[0]).toBe('rx.k.....');
  });
});

describe('recolorByFill', () => {
  // Six pieces on row 0: three dark (luma 40) and three light (luma 200).
  const six = L(...rows({ 0: 'rnbRNB...' }));
  const luma = put(grid(0), [
    [0, 0, 40],
    [0, 1, 40],
    [0, 2, 40],
    [0, 3, 200],
    [0, 4, 200],
    [0, 5, 200],
  ]);
  const grey = grid(0.05);

  it.each<[string, Layout, Grid, Grid, string]>([
    ['dark pieces labelled black stay black, light stay red', six, luma, grey, 'rnbRNB...'],
    [
      'most dark pieces labelled red: dark becomes red',
      L(...rows({ 0: 'RNbrnB...' })),
      luma,
      grey,
      'RNBrnb...',
    ],
    [
      'a tie keeps dark pieces black',
      L(...rows({ 0: 'rnBrNB...' })),
      luma,
      grey,
      'rnbRNB...',
    ],
    ['a colour photograph keeps the model\'s colours', L(...rows({ 0: 'RNBrnb...' })), luma, grid(0.5), 'RNBrnb...'],
    ['every piece equally bright: no repair', L(...rows({ 0: 'RNBrnb...' })), grid(90), grey, 'RNBrnb...'],
    [
      'groups closer than 10: no repair',
      L(...rows({ 0: 'RNBrnb...' })),
      put(grid(0), [
        [0, 0, 100],
        [0, 1, 100],
        [0, 2, 100],
        [0, 3, 109],
        [0, 4, 109],
        [0, 5, 109],
      ]),
      grey,
      'RNBrnb...',
    ],
    ['three pieces: no repair', L(...rows({ 0: 'RNb......' })), luma, grey, 'RNb......'],
  ])('%s', (_n, layout, l, red, expected) => {
    expect(text(recolorByFill(layout, { luma: l, redness: red }))[0]).toBe(expected);
  });

  it('redness of exactly 0.12 at the 90% position still repairs', () => {
    expect(text(recolorByFill(L(...rows({ 0: 'rnBRNB...' })), { luma, redness: grid(0.12) }))[0]).toBe('rnbRNB...');
    expect(text(recolorByFill(L(...rows({ 0: 'rnBRNB...' })), { luma, redness: grid(0.1201) }))[0]).toBe('rnBRNB...');
  });

  it('a split whose separation is below 0.8 is not used', () => {
    // one dark outlier among many evenly spread lumas
    const layout = L(...rows({ 0: 'RRRRRRRRR', 1: 'rrrrrrrrr' }));
    const spread = grid(0).map((r, i) => (i === 0 ? r.map((_, c) => 20 + c * 12) : i === 1 ? r.map((_, c) => 26 + c * 12) : r));
    expect(recolorByFill(layout, { luma: spread, redness: grey })).toBe(layout);
  });

  it('without luma or redness the layout is returned as it is', () => {
    expect(recolorByFill(six, { luma: luma })).toBe(six);
  });
});

describe('orientation', () => {
  // Red king near the top of the photograph (row 1) and Black king near the bottom (row 8).
  const upside = L(...rows({ 1: '....K....', 8: '....k..r.' }));

  it('Red king in row 8 and Black king in row 1 after un-orienting: turned, the scores with it', () => {
    const b0 = layoutToUnorientedBoard(upside);
    expect(b0[8][4]).toEqual({ type: 'Tg', side: 'red' });
    expect(shouldRotateRecognizedBoard(b0)).toBe(true);
    const turned = rotateBoard180(b0);
    expect(turned[1][4]).toEqual({ type: 'Tg', side: 'red' });
    expect(turned[8][4]).toEqual({ type: 'Tg', side: 'black' });
    expect(turned[8][1]).toEqual({ type: 'X', side: 'black' });
    const scores = put(grid(0.9), [[8, 7, 0.6]]); // the rook's cell in image orientation
    const oriented = layoutScoresToBoard(scores, true)!;
    expect(oriented[8][1]).toBe(0.6);
    expect(layoutScoresToBoard(scores, false)![1][7]).toBe(0.6);
  });

  it.each([
    ['only a red king', rows({ 1: '....K....' })],
    ['kings where they belong', rows({ 1: '....k....', 8: '....K....' })],
    ['two red kings, one in its own palace', rows({ 0: '....K....', 9: '....K....', 8: '....k....' })],
  ])('%s: not turned', (_n, layout) => {
    expect(shouldRotateRecognizedBoard(layoutToUnorientedBoard(L(...layout)))).toBe(false);
  });

  it('each square gets a piece object of its own', () => {
    const b = layoutToUnorientedBoard(L(...rows({ 0: 'rr.......' })));
    expect(b[9][0]).toEqual(b[9][1]);
    expect(b[9][0]).not.toBe(b[9][1]);
  });

  it('scores that are not 10 × 9 give nothing', () => {
    expect(layoutScoresToBoard(grid(1).slice(1), false)).toBeNull();
    expect(layoutScoresToBoard('x', true)).toBeNull();
  });
});

describe('sanitising', () => {
  const board = (layout: string[]) => layoutToUnorientedBoard(L(...layout));
  it.each<[string, string[], Grid | null, string]>([
    [
      'two red kings: the higher score stays',
      rows({ 9: '...KK....' }),
      put(grid(0.9), [[0, 4, 0.95]]),
      '9/9/9/9/9/9/9/9/9/4K4',
    ],
    ['two red kings with equal scores: the earlier in row-major order stays', rows({ 9: '...KK....' }), null, '9/9/9/9/9/9/9/9/9/3K5'],
    ['a red elephant on a black elephant point becomes black', rows({ 4: '..B......' }), null, '9/9/9/9/2b6/9/9/9/9/9'],
    ['a red elephant where neither may stand is dropped', rows({ 8: '.B.......' }), null, '9/9/9/9/9/9/9/9/9/9'],
    [
      'seven red pawns: the five highest scores stay',
      rows({ 2: 'PPPPPPP..' }),
      put(grid(0), [
        [7, 0, 0.3],
        [7, 1, 0.9],
        [7, 2, 0.8],
        [7, 3, 0.2],
        [7, 4, 0.7],
        [7, 5, 0.6],
        [7, 6, 0.95],
      ]),
      '9/9/1PP1PPP2/9/9/9/9/9/9/9',
    ],
  ])('%s', (_n, layout, scores, placement) => {
    expect(boardToPlacement(sanitizeRecognizedBoard(board(layout), scores))).toBe(placement);
  });

  it('recolorIllegalPieces keeps a piece neither colour may use there', () => {
    const b = recolorIllegalPieces(board(rows({ 8: '.B.......' })));
    expect(b[1][1]).toEqual({ type: 'T', side: 'red' });
  });
});

describe('the whole reply', () => {
  it('blanks, repairs, turns and sanitises in order, and keeps the host\'s other fields', () => {
    // An upside-down photograph: Red's side at the top.
    const layout = L('RNBAKABNR', '.........', '.C.....C.', 'P.P.P.P.P', '.........', '.........', 'p.p.p.p.p', '.c.....c.', '.........', 'rnbakabnr');
    const scores = put(grid(0.9), [[0, 0, 0.3]]); // the red rook in the top-left corner is uncertain
    const out = processRecognizeReply({ layout, scores, corners: [1, 2] });
    expect(out.corners).toEqual([1, 2]);
    expect(text(out.layout)[0]).toBe('.NBAKABNR');
    expect(boardToPlacement(out.board)).toBe('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABN1');
    expect(out.rawBoard[0][8]).toBeNull();
  });

  // Upside down (Red at the top); the red king is read right but with a low score, or, in a colourless
  // photograph, drawn as dark as Black's pieces so that the colour repair makes it black.
  const upside = L('RNBAKABNR', '.........', '.C.....C.', 'P.P.P.P.P', '.........', '.........', 'p.p.p.p.p', '.c.....c.', '.........', 'rnbakabnr');
  const luma = upside.map((r, i) => r.map((label, j) => (label === label.toLowerCase() || (i === 0 && j === 4) ? 40 : 200)));
  it.each<[string, Record<string, unknown>, string]>([
    ['a right king under the confidence limit', { scores: put(grid(0.9), [[0, 4, 0.3]]) }, 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBA1ABNR'],
    ['a king the colour repair repaints', { cellLuma: luma, cellRedness: grid(0.02) }, 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR'],
  ])('the orientation comes from the raw grid: %s', (_n, fields, placement) => {
    const out = processRecognizeReply({ layout: upside, ...fields });
    expect(boardToPlacement(out.board)).toBe(placement);
  });
});
