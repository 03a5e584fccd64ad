import { memo, type CSSProperties } from 'react';
import type { PieceType, Side } from '../rules/model';
import { pieceDiscSize } from '../geometry';
import { PieceGlyph } from '../skins/PieceGlyph';

export const MARKED_SQUARE_FILL = 'rgba(250, 204, 21, 0.42)';
export const MARKED_SQUARE_BORDER = 'rgba(234, 179, 8, 0.55)';

/** A box of the given size centred on a point, taking no pointer input. */
function centredBox(x: number, y: number, size: number): CSSProperties {
  return {
    position: 'absolute',
    left: x - size / 2,
    top: y - size / 2,
    width: size,
    height: size,
    boxSizing: 'border-box',
    pointerEvents: 'none',
  };
}

interface RingProps {
  x: number;
  y: number;
  diameter: number;
  border: number;
  color: string;
  opacity?: number;
  kind: string;
}

/** A circle centred on a point. */
function RingInner({ x, y, diameter, border, color, opacity = 1, kind }: RingProps) {
  return (
    <div
      data-marker={kind}
      style={{ ...centredBox(x, y, diameter), borderRadius: '50%', border: `${border}px solid ${color}`, opacity }}
    />
  );
}

const Ring = memo(RingInner);

/** Ring of the piece size on the last move's origin. */
export function Marker(props: { x: number; y: number; pieceSize: number; color: string }) {
  return <Ring kind="last-from" x={props.x} y={props.y} diameter={props.pieceSize} border={2} color={props.color} opacity={0.2} />;
}

export function TargetDot(props: { x: number; y: number; cell: number; color: string }) {
  return <Ring kind="target" x={props.x} y={props.y} diameter={0.28 * props.cell} border={2} color={props.color} opacity={0.7} />;
}

export function CheckRing(props: { x: number; y: number; cell: number; color: string }) {
  const d = 0.96 * props.cell;
  return (
    <>
      <Ring kind="check-outer" x={props.x} y={props.y} diameter={d} border={6} color={props.color} opacity={0.35} />
      <Ring kind="check-inner" x={props.x} y={props.y} diameter={d} border={2.5} color={props.color} opacity={0.85} />
    </>
  );
}

export function SelectionRing(props: { x: number; y: number; pieceSize: number; color: string }) {
  return (
    <Ring kind="selection" x={props.x} y={props.y} diameter={pieceDiscSize(props.pieceSize) + 5} border={2.5} color={props.color} />
  );
}

export function CaptureMarker(props: { x: number; y: number; pieceSize: number; color: string }) {
  return (
    <Ring
      kind="capture"
      x={props.x}
      y={props.y}
      diameter={1.12 * pieceDiscSize(props.pieceSize)}
      border={2.5}
      color={props.color}
      opacity={0.9}
    />
  );
}

function ThreatSquareMarkerInner({ x, y, pieceSize }: { x: number; y: number; pieceSize: number }) {
  return (
    <div
      data-marker="marked"
      style={{
        ...centredBox(x, y, pieceSize),
        borderRadius: 0.08 * pieceSize,
        background: MARKED_SQUARE_FILL,
        border: `1.5px solid ${MARKED_SQUARE_BORDER}`,
      }}
    />
  );
}

export const ThreatSquareMarker = memo(ThreatSquareMarkerInner);

function PieceViewInner({ x, y, pieceSize, type, side }: { x: number; y: number; pieceSize: number; type: PieceType; side: Side }) {
  return (
    <div
      data-square-piece={`${side}:${type}`}
      style={centredBox(x, y, pieceSize)}
    >
      <PieceGlyph type={type} side={side} size={pieceSize} />
    </div>
  );
}

/** One piece; redrawn only when its square, size, type or side changes. */
export const PieceView = memo(PieceViewInner);
