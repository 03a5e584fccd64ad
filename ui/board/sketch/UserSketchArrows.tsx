import { memo } from 'react';
import { DEFAULT_CHOICE_COLOR } from '../../shell/theme/boardPalette';
import { PIECE_CELL_RATIO } from '../geometry';
import { Arrow } from '../view/arrow';
import { sketchLabelRect, type ColToX, type RowToY, type Sketch } from './sketchGeometry';

export const SKETCH_ARROW_COLOR = DEFAULT_CHOICE_COLOR;

/** Index of the first sketch whose head is the preview's start (the arrow being continued), else -1. */
export function continuedSketchIndex(sketches: readonly Sketch[], preview: Sketch | null): number {
  if (!preview) return -1;
  return sketches.findIndex((s) => s.to.col === preview.from.col && s.to.row === preview.from.row);
}

function Badge({ sketch, n, px, py, cell, outlined }: { sketch: Sketch; n: number; px: ColToX; py: RowToY; cell: number; outlined: boolean }) {
  const r = sketchLabelRect(sketch, px, py, cell);
  return (
    <div
      data-sketch-badge={n}
      style={{
        position: 'absolute',
        left: r.x,
        top: r.y,
        minWidth: r.width,
        height: r.height,
        boxSizing: 'border-box',
        padding: `0 ${0.06 * cell}px`,
        borderRadius: 0.1 * cell,
        background: SKETCH_ARROW_COLOR,
        border: outlined ? '2.5px solid #fff' : undefined,
        color: '#fff',
        fontSize: 0.3 * cell,
        fontWeight: 700,
        lineHeight: `${0.34 * cell}px`,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        pointerEvents: 'none',
      }}
    >
      {n}
    </div>
  );
}

export interface UserSketchArrowsProps {
  sketches: readonly Sketch[];
  preview: Sketch | null;
  px: ColToX;
  py: RowToY;
  cell: number;
  continueArrowIndex?: number;
}

function SketchArrow({ sketch, px, py, cell }: { sketch: Sketch; px: ColToX; py: RowToY; cell: number }) {
  return (
    <Arrow
      x1={px(sketch.from.col)}
      y1={py(sketch.from.row)}
      x2={px(sketch.to.col)}
      y2={py(sketch.to.row)}
      color={SKETCH_ARROW_COLOR}
      pieceSize={cell * PIECE_CELL_RATIO}
      style="sketch"
      trimStart={false}
    />
  );
}

/** The user's arrows with their numbered badges, and the arrow being dragged. */
function UserSketchArrowsInner({ sketches, preview, px, py, cell, continueArrowIndex = -1 }: UserSketchArrowsProps) {
  const showPreview = preview != null && !(preview.from.col === preview.to.col && preview.from.row === preview.to.row);
  if (sketches.length === 0 && !showPreview) return null;
  return (
    <div data-testid="user-sketches" style={{ position: 'absolute', inset: 0, pointerEvents: 'none' }}>
      {sketches.map((s, i) => (
        <SketchArrow key={`a${i}`} sketch={s} px={px} py={py} cell={cell} />
      ))}
      {showPreview && <SketchArrow sketch={preview} px={px} py={py} cell={cell} />}
      {sketches.map((s, i) => (
        <Badge
          key={`b${i}`}
          sketch={s}
          n={i + 1}
          px={px}
          py={py}
          cell={cell}
          outlined={preview != null && i === continueArrowIndex}
        />
      ))}
      {showPreview && <Badge sketch={preview} n={sketches.length + 1} px={px} py={py} cell={cell} outlined={false} />}
    </div>
  );
}

export const UserSketchArrows = memo(UserSketchArrowsInner);
