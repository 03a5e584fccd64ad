import { memo } from 'react';
import type { Board, Coord } from '../rules/model';
import { coordFromBoardPoint, type SquarePoints } from '../geometry';
import { squareAccessibilityLabel } from './a11y';

export interface ClickLayerProps {
  board: Board;
  padding: number;
  cell: number;
  flipped: boolean;
  mirrored: boolean;
  points: SquarePoints;
  selectedSquare: Coord | null;
  legalTargetSquares: readonly Coord[];
  onSquarePress: (coord: Coord) => void;
  /** The interface language: the square names are redrawn when it changes. */
  lang?: string;
}

const SQUARES: readonly Coord[] = Array.from({ length: 90 }, (_, i) => ({ col: i % 9, row: Math.floor(i / 9) }));

/** A transparent layer that reports every click as the nearest square; one accessible button per square. */
function ClickLayerInner(p: ClickLayerProps) {
  const size = 0.92 * p.cell;
  return (
    <div
      data-testid="board-click-layer"
      style={{ position: 'absolute', inset: 0, cursor: 'pointer' }}
      onClick={(e) => {
        const r = e.currentTarget.getBoundingClientRect();
        const coord = coordFromBoardPoint(e.clientX - r.left, e.clientY - r.top, p.padding, p.cell, p.flipped, p.mirrored);
        if (coord) p.onSquarePress(coord);
      }}
    >
      {SQUARES.map((c) => (
        <button
          key={`${c.col},${c.row}`}
          type="button"
          aria-label={squareAccessibilityLabel(p.board, c, p.selectedSquare, p.legalTargetSquares)}
          data-square={`${c.col},${c.row}`}
          tabIndex={0}
          onClick={(e) => {
            // keyboard and assistive activation; pointer clicks go to the layer
            if (e.detail === 0) {
              e.stopPropagation();
              p.onSquarePress(c);
            }
          }}
          style={{
            position: 'absolute',
            left: p.points.x(c.col) - size / 2,
            top: p.points.y(c.row) - size / 2,
            width: size,
            height: size,
            padding: 0,
            margin: 0,
            border: 'none',
            background: 'transparent',
            pointerEvents: 'none',
          }}
        />
      ))}
    </div>
  );
}

export const ClickLayer = memo(ClickLayerInner);
