import fc from 'fast-check';
import {
  BOARD_IMAGE_GRID,
  BOARD_IMAGE_HEIGHT,
  BOARD_IMAGE_WIDTH,
  NARROW_BOARD_INSET,
  WIDE_BOARD_SLOT_INSET,
  boardMetrics,
  boardWoodLayout,
  coordFromBoardPoint,
  cucViewerBoardSize,
  cucViewerMaxSlotHeight,
  fitBoardSize,
  fullWidthBoardSize,
  innerBoardSlot,
  isWideViewerLayout,
  pieceDiscSize,
  playBoardSize,
  squarePoints,
} from './geometry';

describe('board sizes', () => {
  it.each([
    [500, 400, undefined, 360],
    [2000, 2000, undefined, 680],
    [0, 500, undefined, 0],
    [500, 0, undefined, 0],
    [-5, 500, undefined, 0],
    [333.9, 1000, undefined, 333],
    [1000, 371, undefined, 333], // 371 * 0.9 = 333.9, rounded down
    [1000, 1000, 900, 900],
    [NaN, 100, undefined, 0],
  ])('fitBoardSize(%s, %s, cap %s) = %s', (w, h, cap, want) => {
    expect(fitBoardSize(w, h, cap)).toBe(want);
  });

  it('fits a board whose height fits the given height', () => {
    fc.assert(
      fc.property(fc.integer({ min: 1, max: 3000 }), fc.integer({ min: 1, max: 3000 }), (w, h) => {
        const s = fitBoardSize(w, h);
        expect(Number.isInteger(s)).toBe(true);
        expect(s).toBeLessThanOrEqual(w);
        expect((s * 10) / 9).toBeLessThanOrEqual(h + 1e-9);
      }),
    );
  });

  it.each([
    [1100, 800, 583],
    [400, 900, 400],
    [1100, 100, 0],
  ])('playBoardSize(%s, %s) = %s', (w, h, want) => {
    expect(playBoardSize(w, h)).toBe(want);
  });

  it('playBoardSize passes header, inset and chrome on', () => {
    expect(playBoardSize(1100, 800, 56, 0, 96)).toBe(fitBoardSize(800, 648));
    expect(playBoardSize(700, 800, 40, 20, 0)).toBe(fitBoardSize(680, 760));
  });

  it.each([
    [899, false],
    [900, true],
    [1600, true],
  ])('isWideViewerLayout(%s) = %s', (w, want) => expect(isWideViewerLayout(w)).toBe(want));

  it('full width is capped at the content width and never negative', () => {
    expect(fullWidthBoardSize(1200)).toBe(800);
    expect(fullWidthBoardSize(500, 16)).toBe(484);
    expect(fullWidthBoardSize(10, 16)).toBe(0);
  });

  it('the inner slot keeps the narrow inset', () => {
    const h = NARROW_BOARD_INSET.horizontal;
    const t = NARROW_BOARD_INSET.top;
    expect(h).toBeGreaterThan(0);
    expect(innerBoardSlot(400, 600)).toEqual({ width: 400 - 2 * h, height: 600 - t });
    expect(innerBoardSlot(2 * h - 1, t - 1)).toEqual({ width: 0, height: 0 });
  });

  it('viewer board size: measured slot, wide and narrow layouts', () => {
    const base = { windowWidth: 1400, windowHeight: 900, headerHeight: 56, bottomChrome: 100 };
    // a measured slot wins
    expect(cucViewerBoardSize({ ...base, slotWidth: 500, slotHeight: 450, wide: true })).toBe(405);
    // wide, unmeasured: width 1400-408 = 992 -> 800; the tab bar does not count, the slot inset does
    expect(cucViewerBoardSize({ ...base, slotWidth: 0, slotHeight: 0, wide: true, tabBar: 50 })).toBe(
      Math.floor(((900 - 56 - 100 - WIDE_BOARD_SLOT_INSET) * 9) / 10),
    );
    // narrow: the tab bar and the narrow inset count
    expect(
      cucViewerBoardSize({
        ...base,
        windowWidth: 420,
        slotWidth: 0,
        slotHeight: 0,
        wide: false,
        tabBar: 50,
        narrowInset: { horizontal: 10, top: 10 },
      }),
    ).toBe(400);
    expect(cucViewerMaxSlotHeight(900, 56, 100, { tabBar: 50, rowInset: 8, safeBottom: 2 })).toBe(684);
    expect(cucViewerMaxSlotHeight(100, 56, 100)).toBe(0);
  });

  it('a piece disc is 1.08 x 23/30 of the piece box', () => {
    expect(pieceDiscSize(100)).toBeCloseTo(82.8, 10);
  });
});

describe('squares and points', () => {
  const size = 450;
  const { cell, height } = boardMetrics(size);
  const pad = cell / 2;

  it('metrics: 9 cells wide, 10 high', () => {
    expect(boardMetrics(450)).toEqual({ width: 450, height: 500, cell: 50 });
    expect(height).toBe(500);
  });

  // [flipped, mirrored, square, expected screen column, expected screen row]
  it.each([
    [false, false, { col: 0, row: 0 }, 0, 9],
    [false, false, { col: 8, row: 9 }, 8, 0],
    [true, false, { col: 0, row: 0 }, 8, 0],
    [false, true, { col: 0, row: 0 }, 8, 9],
    [true, true, { col: 0, row: 0 }, 0, 0],
    [true, true, { col: 3, row: 7 }, 3, 7],
  ])('flipped %s mirrored %s: %o is drawn at screen column %s, row %s', (flipped, mirrored, sq, sc, sr) => {
    const p = squarePoints(pad, cell, flipped, mirrored);
    expect(p.x(sq.col)).toBe(pad + sc * cell);
    expect(p.y(sq.row)).toBe(pad + sr * cell);
    // and a click on that point maps back to the square
    expect(coordFromBoardPoint(p.x(sq.col), p.y(sq.row), pad, cell, flipped, mirrored)).toEqual(sq);
  });

  it.each([
    // halfway between files 0 and 1, and between screen rows 0 and 1: the lower screen index wins
    [pad + 0.5 * cell, pad + 0.5 * cell, false, false, { col: 0, row: 9 }],
    [pad + 0.5 * cell, pad + 0.5 * cell, true, false, { col: 8, row: 0 }],
    // the outer half-cell margin maps to the edge squares
    [0, 0, false, false, { col: 0, row: 9 }],
    [size, height, false, false, { col: 8, row: 0 }],
    [size, 0, true, false, { col: 0, row: 0 }],
    // just outside the view
    [-0.01, 10, false, false, null],
    [10, height + 0.01, false, false, null],
    [size + 1, 10, false, false, null],
  ])('point (%s, %s) flipped %s mirrored %s -> %o', (x, y, flipped, mirrored, want) => {
    expect(coordFromBoardPoint(x, y, pad, cell, flipped, mirrored)).toEqual(want);
  });

  it('every point of the view reports a square, the nearest intersection', () => {
    fc.assert(
      fc.property(
        fc.double({ min: 0, max: size, noNaN: true }),
        fc.double({ min: 0, max: height, noNaN: true }),
        fc.boolean(),
        fc.boolean(),
        (x, y, flipped, mirrored) => {
          const c = coordFromBoardPoint(x, y, pad, cell, flipped, mirrored);
          expect(c).not.toBeNull();
          const p = squarePoints(pad, cell, flipped, mirrored);
          expect(Math.abs(p.x(c!.col) - x)).toBeLessThanOrEqual(cell / 2 + 1e-9);
          expect(Math.abs(p.y(c!.row) - y)).toBeLessThanOrEqual(cell / 2 + 1e-9);
        },
      ),
    );
  });
});

describe('board skin placement', () => {
  it.each([36, 50, 80.5])('puts the image grid on the view lines (cell %s)', (cell) => {
    const l = boardWoodLayout(cell, false, false)!;
    const g = BOARD_IMAGE_GRID;
    const sx = l.width / BOARD_IMAGE_WIDTH;
    const sy = l.height / BOARD_IMAGE_HEIGHT;
    expect(l.left + g.x0 * sx).toBeCloseTo(cell / 2, 9);
    expect(l.left + g.x1 * sx).toBeCloseTo(cell / 2 + 8 * cell, 9);
    expect(l.top + g.y0 * sy).toBeCloseTo(cell / 2, 9);
    expect(l.top + g.y1 * sy).toBeCloseTo(cell / 2 + 9 * cell, 9);
    // it overhangs the view by about a tenth of a cell
    expect(-l.left / cell).toBeGreaterThan(0.05);
    expect(-l.left / cell).toBeLessThan(0.15);
  });

  it.each([
    [false, false, undefined],
    [true, false, 'rotate(180deg)'],
    [false, true, 'scaleX(-1)'],
    [true, true, 'scaleY(-1)'],
  ])('orientation flipped %s mirrored %s turns the image with %s', (f, m, t) => {
    expect(boardWoodLayout(40, f, m)!.transform).toBe(t);
  });

  it('draws nothing on an empty view', () => {
    expect(boardWoodLayout(0, false, false)).toBeNull();
  });
});
