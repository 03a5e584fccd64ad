import {
  clampEvalCp,
  evalAreaPaths,
  evalChartPoints,
  evalLinePath,
  evalToY,
  insertZeroCrossings,
  plyFromX,
  plyToX,
} from './evalChartMath';

describe('evaluation chart geometry', () => {
  it.each([
    [29000, 800],
    [29999, 800],
    [28999, 800],
    [801, 800],
    [800, 800],
    [350, 350],
    [0, 0],
    [-350, -350],
    [-28999, -800],
    [-29000, -800],
    [-30000, -800],
  ])('clamps %i to %i', (cp, clamped) => {
    expect(clampEvalCp(cp)).toBe(clamped);
  });

  it.each([
    [0, 32],
    [800, 2],
    [-800, 62],
    [400, 17],
    [-200, 39.5],
    [30000, 2],
  ])('puts %i at y %d', (cp, y) => {
    expect(evalToY(cp)).toBeCloseTo(y, 10);
  });

  it('keeps a tiny chart one pixel tall per side', () => {
    // half height 2: max(1, 2 - 2) = 1
    expect(evalToY(800, 4)).toBe(1);
  });

  it.each([
    [0, 3, 300, 0],
    [1, 3, 300, 150],
    [2, 3, 300, 300],
    [0, 1, 300, 150],
    [5, 11, 100, 50],
  ])('ply %i of %i positions across %i is at x %d', (ply, n, w, x) => {
    expect(plyToX(ply, n, w)).toBe(x);
  });

  it.each([
    [0, 3, 300, 0],
    [74, 3, 300, 0],
    [76, 3, 300, 1],
    [-40, 3, 300, 0],
    [900, 3, 300, 2],
    [150, 1, 300, 0],
    [150, 3, 0, 0],
  ])('a press at x %d among %i positions (width %i) picks ply %i', (x, n, w, ply) => {
    expect(plyFromX(x, n, w)).toBe(ply);
  });

  it('skips unknown evaluations and writes the line with two decimals', () => {
    const points = evalChartPoints([0, null, 800, -30000], 90);
    expect(points.map((p) => p.ply)).toEqual([0, 2, 3]);
    expect(evalLinePath(points)).toBe('M 0.00 32.00 L 60.00 2.00 L 90.00 62.00');
  });

  it('inserts the zero crossing between two plies on opposite sides, carrying the earlier ply', () => {
    const points = [
      { ply: 3, x: 30, y: 22 },
      { ply: 4, x: 40, y: 52 },
    ];
    expect(insertZeroCrossings(points, 32)).toEqual([points[0], { ply: 3, x: 30 + 10 / 3, y: 32 }, points[1]]);
    // touching the line is not crossing it
    expect(insertZeroCrossings([points[0], { ply: 4, x: 40, y: 32 }], 32)).toHaveLength(2);
  });

  it('splits a line crossing zero into a Red and a Black area meeting at the crossing', () => {
    const points = [
      { ply: 2, x: 20, y: 12 },
      { ply: 3, x: 30, y: 22 },
      { ply: 4, x: 40, y: 52 },
    ];
    expect(evalAreaPaths(points, 32)).toEqual({
      red: ['M 20.00 32.00 L 20.00 12.00 L 30.00 22.00 L 33.33 32.00 L 33.33 32.00 Z'],
      black: ['M 33.33 32.00 L 33.33 32.00 L 40.00 52.00 L 40.00 32.00 Z'],
    });
  });

  it.each([
    ['all above', [10, 20, 5], 1, 0],
    ['all below', [40, 50], 0, 1],
    ['a flat line makes no area', [32, 32.04, 31.96], 0, 0],
    ['touching zero starts a new group', [20, 32, 20], 2, 0],
    ['up, down, up', [20, 40, 20], 2, 1],
  ])('%s', (_name, ys, red, black) => {
    const points = ys.map((y, i) => ({ ply: i, x: i * 10, y }));
    const areas = evalAreaPaths(points, 32);
    expect(areas.red).toHaveLength(red);
    expect(areas.black).toHaveLength(black);
  });

  it('places a two-ply game at 0, w/2 and w', () => {
    expect(evalChartPoints([10, -10, 0], 200).map((p) => p.x)).toEqual([0, 100, 200]);
  });
});
