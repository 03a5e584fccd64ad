import { memo } from 'react';

export type ArrowStyle = 'normal' | 'hint' | 'sketch';

export interface ArrowBar {
  x: number;
  y: number;
  length: number;
  /** Direction in degrees, clockwise from the positive x axis (screen coordinates). */
  angle: number;
}

export interface ArrowGeometry {
  shaft: ArrowBar;
  heads: [ArrowBar, ArrowBar];
  thickness: number;
}

const THICKNESS: Record<ArrowStyle, number> = { sketch: 5.75, hint: 3.75, normal: 4.5 };
const HEAD_RATIO: Record<ArrowStyle, number> = { sketch: 0.4, hint: 0.32, normal: 0.34 };

/** The shaft and the two head strokes of an arrow, or null when there is nothing to draw. */
export function arrowGeometry(
  x1: number,
  y1: number,
  x2: number,
  y2: number,
  pieceSize: number,
  style: ArrowStyle,
  trimStart = true,
): ArrowGeometry | null {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const len = Math.hypot(dx, dy);
  if (len < 1) return null;
  const ux = dx / len;
  const uy = dy / len;
  const k = (pieceSize / 2) * 0.95;
  const sx = trimStart ? x1 + ux * k : x1;
  const sy = trimStart ? y1 + uy * k : y1;
  const ex = x2 - ux * k;
  const ey = y2 - uy * k;
  const shaftLen = Math.hypot(ex - sx, ey - sy);
  if (shaftLen === 0) return null;
  const angle = (Math.atan2(uy, ux) * 180) / Math.PI;
  const endX = sx + ux * shaftLen;
  const endY = sy + uy * shaftLen;
  const head = pieceSize * HEAD_RATIO[style];
  return {
    shaft: { x: sx, y: sy, length: shaftLen, angle },
    heads: [
      { x: endX, y: endY, length: head, angle: angle + 150 },
      { x: endX, y: endY, length: head, angle: angle - 150 },
    ],
    thickness: THICKNESS[style],
  };
}

function Bar({ bar, thickness, color }: { bar: ArrowBar; thickness: number; color: string }) {
  // a bar with fully rounded ends, rotated about its start point
  return (
    <div
      style={{
        position: 'absolute',
        left: bar.x - thickness / 2,
        top: bar.y - thickness / 2,
        width: bar.length + thickness,
        height: thickness,
        borderRadius: thickness / 2,
        background: color,
        transformOrigin: `${thickness / 2}px 50%`,
        transform: `rotate(${bar.angle}deg)`,
      }}
    />
  );
}

export interface ArrowProps {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  color: string;
  pieceSize: number;
  style?: ArrowStyle;
  trimStart?: boolean;
  opacity?: number;
}

function ArrowInner({ x1, y1, x2, y2, color, pieceSize, style = 'normal', trimStart = true, opacity = 1 }: ArrowProps) {
  const g = arrowGeometry(x1, y1, x2, y2, pieceSize, style, trimStart);
  if (!g) return null;
  return (
    <div
      data-arrow={style}
      style={{ position: 'absolute', left: 0, top: 0, width: 0, height: 0, opacity: 0.92 * opacity, pointerEvents: 'none' }}
    >
      <Bar bar={g.shaft} thickness={g.thickness} color={color} />
      <Bar bar={g.heads[0]} thickness={g.thickness} color={color} />
      <Bar bar={g.heads[1]} thickness={g.thickness} color={color} />
    </div>
  );
}

export const Arrow = memo(ArrowInner);
