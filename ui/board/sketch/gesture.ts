// The pointer logic of the sketch layer: presses, drags and releases become sketch previews and
// commits, removals, clearing and (in sketch mode) square clicks. Kept free of the DOM so that it can
// be driven directly; the layer component feeds it pointer events.

import type { Coord } from '../rules/model';
import { coordFromBoardPoint, squarePoints } from '../geometry';
import { hitSketchBodyIndex, hitSketchNumberIndex, type Sketch } from './sketchGeometry';

export const DRAG_THRESHOLD = 6;
export const CLICK_MAX_DISTANCE = 10;
export const DOUBLE_CLICK_MS = 450;
export const DOUBLE_CLICK_DISTANCE = 36;

/** What the layer knows at the moment of each event (read fresh every time). */
export interface SketchGestureContext {
  padding: number;
  cell: number;
  flipped: boolean;
  mirrored: boolean;
  sketches: readonly Sketch[];
  threatMarkCount: number;
  allowDraw: boolean;
  onPreview: (sketch: Sketch | null) => void;
  onCommit: (from: Coord, to: Coord) => void;
  onRemove?: (index: number) => void;
  onClearAll?: () => void;
  /** Given only in sketch mode: the layer then takes every press and reports plain clicks. */
  onSquarePress?: (coord: Coord) => void;
}

export type ReleaseOutcome = 'commit' | 'clear' | 'remove' | 'square' | 'passThrough' | 'none';

interface Active {
  taken: boolean;
  start: Coord | null;
  dragging: boolean;
  x0: number;
  y0: number;
}

export class SketchGesture {
  private active: Active | null = null;
  private lastClick: { t: number; x: number; y: number } | null = null;

  constructor(private readonly context: () => SketchGestureContext) {}

  private square(c: SketchGestureContext, x: number, y: number): Coord | null {
    return coordFromBoardPoint(x, y, c.padding, c.cell, c.flipped, c.mirrored);
  }

  private hits(c: SketchGestureContext, x: number, y: number): { badge: number; shaft: number } {
    const p = squarePoints(c.padding, c.cell, c.flipped, c.mirrored);
    return {
      badge: hitSketchNumberIndex(x, y, c.sketches, p.x, p.y, c.cell),
      shaft: hitSketchBodyIndex(x, y, c.sketches, p.x, p.y, c.cell),
    };
  }

  private canClear(c: SketchGestureContext): boolean {
    return c.onClearAll != null && (c.sketches.length > 0 || c.threatMarkCount > 0);
  }

  /** Whether a press at this point is taken by the layer (else it belongs to what lies beneath). */
  wouldTake(x: number, y: number): boolean {
    const c = this.context();
    if (c.onSquarePress) return true;
    if (c.allowDraw && this.canClear(c)) return true;
    const h = this.hits(c, x, y);
    return h.badge >= 0 || h.shaft >= 0;
  }

  get isActive(): boolean {
    return this.active != null;
  }

  get isDragging(): boolean {
    return this.active?.dragging ?? false;
  }

  press(x: number, y: number): boolean {
    const c = this.context();
    const taken = this.wouldTake(x, y);
    let start = this.square(c, x, y);
    const badge = this.hits(c, x, y).badge;
    if (badge >= 0) start = c.sketches[badge].to; // a new arrow continues that one
    this.active = { taken, start, dragging: false, x0: x, y0: y };
    if (taken) c.onPreview(null);
    return taken;
  }

  move(x: number, y: number): void {
    const a = this.active;
    if (!a) return;
    const c = this.context();
    if (!a.dragging) {
      if (Math.hypot(x - a.x0, y - a.y0) <= DRAG_THRESHOLD || !c.allowDraw || a.start == null) return;
      if (!a.taken) {
        a.taken = true; // an untaken press is taken over once it moves and drawing is allowed
        c.onPreview(null);
      }
      a.dragging = true;
    }
    const to = this.square(c, x, y) ?? a.start!;
    c.onPreview({ from: a.start!, to });
  }

  release(x: number, y: number, time: number): ReleaseOutcome {
    const a = this.active;
    this.active = null;
    if (!a) return 'none';
    const c = this.context();
    if (a.dragging) {
      c.onPreview(null);
      const to = this.square(c, x, y);
      if (to && a.start) {
        c.onCommit(a.start, to);
        return 'commit';
      }
      return 'none';
    }
    const dist = Math.hypot(x - a.x0, y - a.y0);
    if (dist >= CLICK_MAX_DISTANCE) return 'none';
    if (!a.taken) return 'passThrough';

    const prev = this.lastClick;
    if (
      prev &&
      time - prev.t <= DOUBLE_CLICK_MS &&
      Math.hypot(x - prev.x, y - prev.y) <= DOUBLE_CLICK_DISTANCE &&
      this.canClear(c)
    ) {
      c.onPreview(null);
      c.onClearAll!();
      this.lastClick = null;
      return 'clear';
    }
    this.lastClick = { t: time, x, y };

    if (c.onRemove) {
      const h = this.hits(c, x, y);
      const index = h.badge >= 0 ? h.badge : h.shaft;
      if (index >= 0) {
        c.onPreview(null);
        c.onRemove(index);
        return 'remove';
      }
    }
    if (c.onSquarePress) {
      const sq = this.square(c, a.x0, a.y0);
      if (sq) {
        c.onSquarePress(sq);
        return 'square';
      }
    }
    return 'none';
  }

  /** The system took the gesture away: no commit. */
  cancel(): void {
    if (!this.active) return;
    const taken = this.active.taken;
    this.active = null;
    if (taken) this.context().onPreview(null);
  }

  /** The browser's own double-click event. */
  doubleClick(): boolean {
    const c = this.context();
    if (!this.canClear(c)) return false;
    c.onPreview(null);
    c.onClearAll!();
    this.lastClick = null;
    return true;
  }
}
