// The geometry of the evaluation chart: clamped scores, points, the line path and the Red and Black
// areas between the line and the zero line, as SVG path texts.

import { MATE_CP } from '../quality/quality';

export const EVAL_CHART_CAP_CP = 800;
export const EVAL_CHART_HEIGHT = 64;
/** A point this close to the zero line counts as on it. */
const ON_ZERO = 0.05;

export interface ChartPoint {
  ply: number;
  x: number;
  y: number;
}

export interface EvalAreas {
  red: string[];
  black: string[];
}

/** Mates (within 1000 of `MATE_CP`) go to the edge; everything else is clamped to ±800. */
export function clampEvalCp(cp: number): number {
  if (cp >= MATE_CP - 1000) return EVAL_CHART_CAP_CP;
  if (cp <= -(MATE_CP - 1000)) return -EVAL_CHART_CAP_CP;
  return Math.max(-EVAL_CHART_CAP_CP, Math.min(EVAL_CHART_CAP_CP, cp));
}

/** Red's advantage goes up: half height minus the clamped share of (half height − 2). */
export function evalToY(cp: number, height = EVAL_CHART_HEIGHT): number {
  const half = height / 2;
  return half - (clampEvalCp(cp) / EVAL_CHART_CAP_CP) * Math.max(1, half - 2);
}

/** x of a ply among n positions across width w (the middle when there is only one). */
export function plyToX(ply: number, n: number, width: number): number {
  if (n <= 1) return width / 2;
  return (ply / (n - 1)) * width;
}

/** The ply nearest to x. */
export function plyFromX(x: number, n: number, width: number): number {
  if (n <= 1 || !(width > 0)) return 0;
  return Math.round(Math.min(1, Math.max(0, x / width)) * (n - 1));
}

/** One point per ply with a known evaluation. */
export function evalChartPoints(evals: readonly (number | null)[], width: number, height = EVAL_CHART_HEIGHT): ChartPoint[] {
  const points: ChartPoint[] = [];
  evals.forEach((cp, ply) => {
    if (cp === null || cp === undefined || !Number.isFinite(cp)) return;
    points.push({ ply, x: plyToX(ply, evals.length, width), y: evalToY(cp, height) });
  });
  return points;
}

const num = (v: number) => v.toFixed(2);

/** "M x y L x y …" with two decimals. */
export function evalLinePath(points: readonly ChartPoint[]): string {
  return points.map((p, i) => `${i === 0 ? 'M' : 'L'} ${num(p.x)} ${num(p.y)}`).join(' ');
}

/** A point on the zero line between every two neighbours on opposite sides of it (carrying the earlier ply). */
export function insertZeroCrossings(points: readonly ChartPoint[], zeroY = EVAL_CHART_HEIGHT / 2): ChartPoint[] {
  const out: ChartPoint[] = [];
  for (let i = 0; i < points.length; i++) {
    const p = points[i];
    out.push(p);
    const q = points[i + 1];
    if (!q) continue;
    const a = p.y - zeroY;
    const b = q.y - zeroY;
    if ((a < 0 && b > 0) || (a > 0 && b < 0)) {
      const t = a / (a - b);
      out.push({ ply: p.ply, x: p.x + (q.x - p.x) * t, y: zeroY });
    }
  }
  return out;
}

function signOf(y: number, zeroY: number): -1 | 0 | 1 {
  if (Math.abs(y - zeroY) <= ON_ZERO) return 0;
  return y < zeroY ? 1 : -1;
}

function areaPath(group: readonly ChartPoint[], zeroY: number): string {
  const first = group[0];
  const last = group[group.length - 1];
  const through = group.map((p) => `L ${num(p.x)} ${num(p.y)}`).join(' ');
  return `M ${num(first.x)} ${num(zeroY)} ${through} L ${num(last.x)} ${num(zeroY)} Z`;
}

/** Closed paths of the stretches above (Red) and below (Black) the zero line. */
export function evalAreaPaths(points: readonly ChartPoint[], zeroY = EVAL_CHART_HEIGHT / 2): EvalAreas {
  const areas: EvalAreas = { red: [], black: [] };
  let group: ChartPoint[] = [];
  let sign: -1 | 0 | 1 = 0;
  const close = () => {
    if (group.length > 0 && sign !== 0) (sign > 0 ? areas.red : areas.black).push(areaPath(group, zeroY));
    group = [];
    sign = 0;
  };
  for (const p of insertZeroCrossings(points, zeroY)) {
    const s = signOf(p.y, zeroY);
    if (s === 0) {
      group.push(p);
      close();
      group = [p];
      continue;
    }
    if (sign === 0 || sign === s) {
      group.push(p);
      sign = s;
    } else {
      close();
      group = [p];
      sign = s;
    }
  }
  close();
  return areas;
}
