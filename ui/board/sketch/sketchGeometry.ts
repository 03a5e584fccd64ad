import type { Coord } from '../rules/model';
import { PIECE_CELL_RATIO } from '../geometry';

/** An arrow the user drew. */
export interface Sketch {
  from: Coord;
  to: Coord;
}

export type ColToX = (col: number) => number;
export type RowToY = (row: number) => number;

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Distance of a badge's centre back from the head square along the arrow. */
function badgeBack(cell: number): number {
  return ((0.95 * PIECE_CELL_RATIO * cell) / 2) - 0.18 * cell;
}

/** The numbered badge of a sketch: 0.5 x 0.42 cells, just behind the arrow's head. */
export function sketchLabelRect(sketch: Sketch, px: ColToX, py: RowToY, cell: number): Rect {
  const x1 = px(sketch.from.col);
  const y1 = py(sketch.from.row);
  const x2 = px(sketch.to.col);
  const y2 = py(sketch.to.row);
  const len = Math.hypot(x2 - x1, y2 - y1);
  let cx = x2;
  let cy = y2;
  if (len >= 1) {
    const back = badgeBack(cell);
    cx = x2 - ((x2 - x1) / len) * back;
    cy = y2 - ((y2 - y1) / len) * back;
  }
  const width = 0.5 * cell;
  const height = 0.42 * cell;
  return { x: cx - width / 2, y: cy - height / 2, width, height };
}

/** Index of the top-most sketch whose badge (with 0.08 cells of slack) holds the point, else -1. */
export function hitSketchNumberIndex(
  x: number,
  y: number,
  sketches: readonly Sketch[],
  px: ColToX,
  py: RowToY,
  cell: number,
): number {
  const slack = 0.08 * cell;
  for (let i = sketches.length - 1; i >= 0; i--) {
    const r = sketchLabelRect(sketches[i], px, py, cell);
    if (x >= r.x - slack && x <= r.x + r.width + slack && y >= r.y - slack && y <= r.y + r.height + slack) return i;
  }
  return -1;
}

/** Index of the top-most sketch whose shaft passes within 0.21 cells of the point, else -1. */
export function hitSketchBodyIndex(
  x: number,
  y: number,
  sketches: readonly Sketch[],
  px: ColToX,
  py: RowToY,
  cell: number,
): number {
  const reach = 0.15 * cell + 0.06 * cell;
  for (let i = sketches.length - 1; i >= 0; i--) {
    const s = sketches[i];
    const x1 = px(s.from.col);
    const y1 = py(s.from.row);
    const x2 = px(s.to.col);
    const y2 = py(s.to.row);
    const len = Math.hypot(x2 - x1, y2 - y1);
    if (len < 1) continue;
    const seg = Math.max(0.2 * cell, len - 0.48 * cell);
    if (seg <= 1) continue;
    const ux = (x2 - x1) / len;
    const uy = (y2 - y1) / len;
    const t = Math.min(seg, Math.max(0, (x - x1) * ux + (y - y1) * uy));
    const d = Math.hypot(x - (x1 + ux * t), y - (y1 + uy * t));
    if (d <= reach) return i;
  }
  return -1;
}
