import { memo, useState } from 'react';
import type { Coord } from '../rules/model';
import { DEFAULT_CHOICE_COLOR } from '../../shell/theme/boardPalette';
import type { SquarePoints } from '../geometry';
import { boardT } from '../shellDeps';
import { Arrow } from './arrow';
import { formatChoiceArrowLabel } from './labels';

/** An arrow offered for choosing a branch, or an engine hint. */
export interface ChoiceArrow {
  move: { from: Coord; to: Coord };
  label?: string;
  color?: string;
  studied?: boolean;
}

export const EMPTY_CHOICE_ARROWS: readonly ChoiceArrow[] = Object.freeze([]) as readonly ChoiceArrow[];

export const CHOICE_PRESS_SLOP = 8;

export interface PlacedChoiceArrow {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  /** The clickable rectangle (before the press slop). */
  hit: { left: number; top: number; right: number; bottom: number };
}

function sameMove(a: ChoiceArrow, b: ChoiceArrow): boolean {
  return (
    a.move.from.col === b.move.from.col &&
    a.move.from.row === b.move.from.row &&
    a.move.to.col === b.move.to.col &&
    a.move.to.row === b.move.to.row
  );
}

/** Ends and clickable area of each arrow; arrows with the same move are spread sideways. */
export function placeChoiceArrows(
  arrows: readonly ChoiceArrow[],
  points: SquarePoints,
  cell: number,
  pieceSize: number,
): PlacedChoiceArrow[] {
  return arrows.map((arrow, i) => {
    const same = arrows.filter((a) => sameMove(a, arrow));
    const n = same.length;
    let k = 0;
    for (let j = 0; j < i; j++) if (sameMove(arrows[j], arrow)) k++;
    const e = k - (n - 1) / 2;
    const dx = e * 0.14 * cell;
    const dy = -e * 0.14 * cell * 0.55;
    const x1 = points.x(arrow.move.from.col) + dx;
    const y1 = points.y(arrow.move.from.row) + dy;
    const x2 = points.x(arrow.move.to.col) + dx;
    const y2 = points.y(arrow.move.to.row) + dy;
    const grow = pieceSize / 2 + 0.35 * cell;
    return {
      x1,
      y1,
      x2,
      y2,
      hit: {
        left: Math.min(x1, x2) - grow,
        top: Math.min(y1, y2) - grow,
        right: Math.max(x1, x2) + grow,
        bottom: Math.max(y1, y2) + grow + (arrow.label ? 0.48 * cell : 0),
      },
    };
  });
}

interface ChoiceArrowsProps {
  arrows: readonly ChoiceArrow[];
  points: SquarePoints;
  cell: number;
  pieceSize: number;
  onChoicePress?: (index: number) => void;
  /** The interface language: labels are redrawn when it changes. */
  lang?: string;
}

function ChoiceArrowView({
  arrow,
  placed,
  index,
  cell,
  pieceSize,
  onChoicePress,
}: {
  arrow: ChoiceArrow;
  placed: PlacedChoiceArrow;
  index: number;
  cell: number;
  pieceSize: number;
  onChoicePress?: (index: number) => void;
}) {
  const [pressed, setPressed] = useState(false);
  const color = arrow.color ?? DEFAULT_CHOICE_COLOR;
  const studied = arrow.studied === true;
  const minWidth = (studied ? 0.62 : 0.52) * cell;
  const height = 0.42 * cell;
  const label = arrow.label ? `${studied ? '✓ ' : ''}${formatChoiceArrowLabel(arrow.label)}` : null;
  const body = (
    <>
      <Arrow
        x1={placed.x1}
        y1={placed.y1}
        x2={placed.x2}
        y2={placed.y2}
        color={color}
        pieceSize={pieceSize}
        style="hint"
        opacity={studied ? 0.72 : 1}
      />
      {label != null && (
        <div
          data-choice-label
          style={{
            position: 'absolute',
            left: placed.x2 - minWidth / 2,
            top: placed.y2 - 0.92 * height,
            minWidth,
            height,
            boxSizing: 'border-box',
            padding: `0 ${0.06 * cell}px`,
            borderRadius: 0.12 * cell,
            background: studied ? '#1e8f4a' : color,
            color: '#fff',
            fontSize: 0.28 * cell,
            fontWeight: 700,
            lineHeight: `${0.32 * cell}px`,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            whiteSpace: 'nowrap',
            pointerEvents: 'none',
          }}
        >
          {label}
        </div>
      )}
    </>
  );
  if (!onChoicePress) return <div style={{ position: 'absolute', inset: 0, pointerEvents: 'none' }}>{body}</div>;
  const h = placed.hit;
  const name = arrow.label
    ? boardT('board.chooseVariant', { label: formatChoiceArrowLabel(arrow.label) })
    : boardT('board.chooseBranch', { index: index + 1 });
  return (
    <div style={{ position: 'absolute', inset: 0, pointerEvents: 'none', opacity: pressed ? 0.75 : 1 }}>
      {body}
      <button
        type="button"
        aria-label={name}
        data-choice-index={index}
        onPointerDown={() => setPressed(true)}
        onPointerUp={() => setPressed(false)}
        onPointerLeave={() => setPressed(false)}
        onClick={(e) => {
          e.stopPropagation();
          onChoicePress(index);
        }}
        style={{
          position: 'absolute',
          left: h.left - CHOICE_PRESS_SLOP,
          top: h.top - CHOICE_PRESS_SLOP,
          width: h.right - h.left + 2 * CHOICE_PRESS_SLOP,
          height: h.bottom - h.top + 2 * CHOICE_PRESS_SLOP,
          background: 'transparent',
          border: 'none',
          padding: 0,
          margin: 0,
          cursor: 'pointer',
          pointerEvents: 'auto',
        }}
      />
    </div>
  );
}

function ChoiceArrowsInner({ arrows, points, cell, pieceSize, onChoicePress }: ChoiceArrowsProps) {
  if (arrows.length === 0) return null;
  const placed = placeChoiceArrows(arrows, points, cell, pieceSize);
  return (
    <>
      {arrows.map((arrow, i) => (
        <ChoiceArrowView
          key={i}
          arrow={arrow}
          placed={placed[i]}
          index={i}
          cell={cell}
          pieceSize={pieceSize}
          onChoicePress={onChoicePress}
        />
      ))}
    </>
  );
}

export const ChoiceArrows = memo(ChoiceArrowsInner);
