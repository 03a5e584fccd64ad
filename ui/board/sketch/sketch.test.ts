import { act, renderHook } from '@testing-library/react';
import type { Coord } from '../rules/model';
import { squarePoints } from '../geometry';
import { SketchGesture, type SketchGestureContext } from './gesture';
import { hitSketchBodyIndex, hitSketchNumberIndex, sketchLabelRect, type Sketch } from './sketchGeometry';
import { useBoardMarks, useBoardSketches } from './useBoardSketches';

const cell = 50;
const pad = 25;
const P = squarePoints(pad, cell, false, false);
const sq = (col: number, row: number): Coord => ({ col, row });
/** Centre of a square in the normal orientation. */
const pt = (c: Coord) => ({ x: P.x(c.col), y: P.y(c.row) });

describe('badge rectangles and hit tests', () => {
  it('puts the badge 0.352 cells back from the head, 0.5 x 0.42 cells', () => {
    const s: Sketch = { from: sq(4, 0), to: sq(4, 4) }; // straight up the screen
    const r = sketchLabelRect(s, P.x, P.y, cell);
    const head = pt(s.to);
    expect(r.width).toBeCloseTo(25, 9);
    expect(r.height).toBeCloseTo(21, 9);
    expect(r.x + r.width / 2).toBeCloseTo(head.x, 9);
    expect(r.y + r.height / 2).toBeCloseTo(head.y + 0.352 * cell, 9);
  });

  it('centres the badge of a zero-length arrow on its square', () => {
    const r = sketchLabelRect({ from: sq(2, 2), to: sq(2, 2) }, P.x, P.y, cell);
    expect(r.x + r.width / 2).toBe(P.x(2));
    expect(r.y + r.height / 2).toBe(P.y(2));
  });

  const sketches: Sketch[] = [
    { from: sq(0, 0), to: sq(0, 4) },
    { from: sq(0, 2), to: sq(0, 4) }, // same head: the badges overlap
    { from: sq(2, 0), to: sq(6, 0) },
  ];

  it.each([
    // badge of the second sketch (drawn later) wins over the first
    [pt(sq(0, 4)).x, pt(sq(0, 4)).y + 0.352 * cell, 1],
    // within the 0.08-cell slack of the third badge
    [pt(sq(6, 0)).x - 0.352 * cell - 0.25 * cell - 0.07 * cell, pt(sq(6, 0)).y, 2],
    // just beyond the slack
    [pt(sq(6, 0)).x - 0.352 * cell - 0.25 * cell - 0.09 * cell, pt(sq(6, 0)).y, -1],
    [pt(sq(8, 9)).x, pt(sq(8, 9)).y, -1],
  ])('badge hit at (%s, %s) -> %s', (x, y, want) => {
    expect(hitSketchNumberIndex(x, y, sketches, P.x, P.y, cell)).toBe(want);
  });

  it.each([
    // on the shared shaft of sketches 0 and 1: the later one wins
    [pt(sq(0, 3)).x + 0.2 * cell, pt(sq(0, 3)).y, 1],
    // only sketch 0 covers row 1
    [pt(sq(0, 1)).x, pt(sq(0, 1)).y, 0],
    // 0.21 cells from the shaft is still a hit, 0.22 is not
    [pt(sq(4, 0)).x, pt(sq(4, 0)).y - 0.21 * cell, 2],
    [pt(sq(4, 0)).x, pt(sq(4, 0)).y - 0.22 * cell, -1],
    // the shaft ends 0.48 cells before the head square
    [pt(sq(6, 0)).x - 0.47 * cell + 0.21 * cell, pt(sq(6, 0)).y, -1],
    [pt(sq(6, 0)).x - 0.5 * cell, pt(sq(6, 0)).y, 2],
  ])('shaft hit at (%s, %s) -> %s', (x, y, want) => {
    expect(hitSketchBodyIndex(x, y, sketches, P.x, P.y, cell)).toBe(want);
  });

  it('skips arrows without length', () => {
    const p = pt(sq(3, 3));
    expect(hitSketchBodyIndex(p.x, p.y, [{ from: sq(3, 3), to: sq(3, 3) }], P.x, P.y, cell)).toBe(-1);
  });
});

type Call = [string, ...unknown[]];

function harness(over: Partial<SketchGestureContext> = {}) {
  const calls: Call[] = [];
  const ctx: SketchGestureContext = {
    padding: pad,
    cell,
    flipped: false,
    mirrored: false,
    sketches: [],
    threatMarkCount: 0,
    allowDraw: true,
    onPreview: (s) => calls.push(['preview', s]),
    onCommit: (f, t) => calls.push(['commit', f, t]),
    onRemove: (i) => calls.push(['remove', i]),
    onClearAll: () => calls.push(['clear']),
    onSquarePress: (c) => calls.push(['square', c]),
    ...over,
  };
  const g = new SketchGesture(() => ctx);
  const acts = (predicate: (c: Call) => boolean) => calls.filter(predicate);
  return { g, ctx, calls, acts, events: () => calls.filter((c) => c[0] !== 'preview') };
}

describe('sketch gestures', () => {
  it('a drag commits an arrow from the press square to the release square', () => {
    const { g, calls, events } = harness();
    const a = pt(sq(1, 0));
    const b = pt(sq(1, 3));
    g.press(a.x, a.y);
    g.move(a.x, a.y + 6); // not beyond 6 px: no drag yet
    expect(calls.filter((c) => c[0] === 'preview' && c[1] != null)).toEqual([]);
    g.move(a.x, a.y - 40);
    g.move(b.x, b.y);
    expect(calls.at(-1)).toEqual(['preview', { from: sq(1, 0), to: sq(1, 3) }]);
    expect(g.release(b.x, b.y, 1000)).toBe('commit');
    expect(events()).toEqual([['commit', sq(1, 0), sq(1, 3)]]);
    expect(calls.at(-2)).toEqual(['preview', null]);
  });

  it('a drag outside the board previews its start square and commits nothing', () => {
    const { g, calls, events } = harness();
    const a = pt(sq(4, 4));
    g.press(a.x, a.y);
    g.move(-100, -100);
    expect(calls.at(-1)).toEqual(['preview', { from: sq(4, 4), to: sq(4, 4) }]);
    expect(g.release(-100, -100, 10)).toBe('none');
    expect(events()).toEqual([]);
  });

  it.each([
    // [move distance before release, release distance, outcome]
    [6, 6, 'square'],
    [0, 9.9, 'square'],
    [0, 10, 'none'],
    [7, 7, 'commit'], // a 7 px drag ends on the same square: the board commits, the hook ignores it
  ])('moving %s px and releasing %s px away is %s', (moved, released, want) => {
    const { g } = harness();
    const a = pt(sq(4, 4));
    g.press(a.x, a.y);
    if (moved) g.move(a.x + moved, a.y);
    expect(g.release(a.x + released, a.y, 0)).toBe(want);
  });

  it('a click reports the square under the press point in sketch mode', () => {
    const { g, events } = harness({ flipped: true });
    g.press(pad + 1, pad + 2); // top-left corner of a flipped board: Red's right-hand corner
    g.release(pad + 3, pad + 2, 0);
    expect(events()).toEqual([['square', sq(8, 0)]]);
  });

  it('two quick clicks clear sketches and marks; the first one has already acted', () => {
    const { g, ctx, events } = harness();
    const a = pt(sq(2, 2));
    g.press(a.x, a.y);
    g.release(a.x, a.y, 1000);
    ctx.threatMarkCount = 1; // the screen toggled a mark
    g.press(a.x + 20, a.y);
    g.release(a.x + 20, a.y, 1450);
    expect(events()).toEqual([['square', sq(2, 2)], ['clear']]);
    // the click history was reset: a third click is a plain click again
    g.press(a.x, a.y);
    g.release(a.x, a.y, 1500);
    expect(events().at(-1)).toEqual(['square', sq(2, 2)]);
  });

  it.each([
    ['too slow', 451, 0, 1],
    ['too far', 100, 37, 1],
    ['nothing to clear', 100, 0, 0],
  ])('a second click %s is a plain click', (_name, dt, dx, marks) => {
    const { g, ctx, events } = harness();
    const a = pt(sq(2, 2));
    g.press(a.x, a.y);
    g.release(a.x, a.y, 1000);
    ctx.threatMarkCount = marks;
    g.press(a.x + dx, a.y);
    g.release(a.x + dx, a.y, 1000 + dt);
    expect(events().map((e) => e[0])).toEqual(['square', 'square']);
  });

  it('a click on a badge or shaft removes that sketch and reports no square', () => {
    const sketches = [
      { from: sq(0, 0), to: sq(0, 4) },
      { from: sq(3, 0), to: sq(7, 0) },
    ];
    const { g, events } = harness({ sketches });
    const shaft = { x: pt(sq(5, 0)).x, y: pt(sq(5, 0)).y + 3 };
    g.press(shaft.x, shaft.y);
    expect(g.release(shaft.x, shaft.y, 0)).toBe('remove');
    const badge = { x: pt(sq(0, 4)).x, y: pt(sq(0, 4)).y + 0.352 * cell };
    g.press(badge.x, badge.y);
    g.release(badge.x, badge.y, 5000);
    expect(events()).toEqual([['remove', 1], ['remove', 0]]);
  });

  it('a drag from a badge continues that arrow from its head', () => {
    const sketches = [{ from: sq(4, 0), to: sq(4, 4) }];
    const { g, events } = harness({ sketches });
    const badge = { x: pt(sq(4, 4)).x, y: pt(sq(4, 4)).y + 0.352 * cell };
    g.press(badge.x, badge.y);
    const end = pt(sq(6, 6));
    g.move(end.x, end.y);
    g.release(end.x, end.y, 0);
    expect(events()).toEqual([['commit', sq(4, 4), sq(6, 6)]]);
  });

  it('outside sketch mode, an untaken click passes through and a drag is taken over', () => {
    const { g, events } = harness({ onSquarePress: undefined, onClearAll: undefined });
    const a = pt(sq(1, 1));
    expect(g.press(a.x, a.y)).toBe(false);
    expect(g.release(a.x + 2, a.y, 0)).toBe('passThrough');
    g.press(a.x, a.y);
    const b = pt(sq(3, 1));
    g.move(b.x, b.y);
    expect(g.release(b.x, b.y, 0)).toBe('commit');
    expect(events()).toEqual([['commit', sq(1, 1), sq(3, 1)]]);
  });

  it('without drawing, a clear-only layer takes only presses on badges and shafts', () => {
    const sketches = [{ from: sq(0, 0), to: sq(0, 3) }];
    const { g, events } = harness({ onSquarePress: undefined, allowDraw: false, sketches });
    const far = pt(sq(6, 6));
    expect(g.wouldTake(far.x, far.y)).toBe(false);
    g.press(far.x, far.y);
    g.move(far.x + 40, far.y); // drawing is not allowed: no drag
    expect(g.release(far.x + 40, far.y, 0)).toBe('none');
    const shaft = pt(sq(0, 1));
    expect(g.wouldTake(shaft.x, shaft.y)).toBe(true);
    expect(g.doubleClick()).toBe(true);
    expect(events()).toEqual([['clear']]);
  });

  it('a cancelled gesture clears the preview and commits nothing', () => {
    const { g, calls, events } = harness();
    const a = pt(sq(1, 1));
    g.press(a.x, a.y);
    g.move(a.x + 60, a.y);
    g.cancel();
    expect(calls.at(-1)).toEqual(['preview', null]);
    expect(g.release(a.x + 60, a.y, 0)).toBe('none');
    expect(events()).toEqual([]);
  });

  it('reads the sketches as they are at each event', () => {
    const { g, ctx, events } = harness();
    const shaft = pt(sq(5, 1));
    g.press(shaft.x, shaft.y);
    ctx.sketches = [{ from: sq(5, 0), to: sq(5, 4) }]; // appeared while the button was down
    g.release(shaft.x, shaft.y, 0);
    expect(events()).toEqual([['remove', 0]]);
  });
});

describe('sketch and mark state', () => {
  it('commits, ignores same-square strokes, removes, undoes and clears', () => {
    const { result } = renderHook(() => useBoardSketches('k'));
    act(() => result.current.commitStroke(sq(0, 0), sq(0, 1)));
    act(() => result.current.commitStroke(sq(2, 2), sq(2, 2)));
    act(() => result.current.commitStroke(sq(1, 0), sq(1, 1)));
    act(() => result.current.commitStroke(sq(2, 0), sq(2, 1)));
    expect(result.current.sketches.map((s) => s.from.col)).toEqual([0, 1, 2]);
    act(() => result.current.setPreview({ from: sq(3, 3), to: sq(4, 4) }));
    act(() => result.current.removeSketchAt(1)); // later ones renumber
    expect(result.current.sketches.map((s) => s.from.col)).toEqual([0, 2]);
    expect(result.current.preview).toBeNull();
    const before = result.current.sketches;
    act(() => result.current.removeSketchAt(5));
    expect(result.current.sketches).toBe(before);
    act(() => result.current.undoSketch());
    expect(result.current.sketches.map((s) => s.from.col)).toEqual([0]);
    act(() => result.current.clearSketches());
    expect(result.current.sketches).toEqual([]);
  });

  it('empties sketches and marks when the reset key changes, keeping an empty list as it is', () => {
    const { result, rerender } = renderHook(({ k }) => ({ s: useBoardSketches(k), m: useBoardMarks(k) }), {
      initialProps: { k: 'a' },
    });
    const emptyList = result.current.s.sketches;
    rerender({ k: 'b' });
    expect(result.current.s.sketches).toBe(emptyList);
    act(() => {
      result.current.s.commitStroke(sq(0, 0), sq(0, 2));
      result.current.s.setPreview({ from: sq(1, 1), to: sq(1, 2) });
      result.current.m.toggleMark(sq(4, 4));
    });
    rerender({ k: 'b' });
    expect(result.current.s.sketches).toHaveLength(1);
    rerender({ k: 'c' });
    expect(result.current.s.sketches).toEqual([]);
    expect(result.current.s.preview).toBeNull();
    expect(result.current.m.marks).toEqual([]);
  });

  it('toggles marks by column and row', () => {
    const { result } = renderHook(() => useBoardMarks(0));
    act(() => result.current.toggleMark(sq(1, 2)));
    act(() => result.current.toggleMark(sq(3, 4)));
    act(() => result.current.toggleMark({ col: 1, row: 2 }));
    expect(result.current.marks).toEqual([sq(3, 4)]);
    act(() => result.current.clearMarks());
    expect(result.current.marks).toEqual([]);
  });
});
