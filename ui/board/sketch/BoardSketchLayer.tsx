import { memo, useRef } from 'react';
import type { Coord } from '../rules/model';
import { boardT } from '../shellDeps';
import { SketchGesture, type SketchGestureContext } from './gesture';
import type { Sketch } from './sketchGeometry';

export interface BoardSketchLayerProps {
  padding: number;
  cell: number;
  flipped: boolean;
  mirrored: boolean;
  sketches: readonly Sketch[];
  onPreview: (sketch: Sketch | null) => void;
  onCommit: (from: Coord, to: Coord) => void;
  onRemove?: (index: number) => void;
  onClearAll?: () => void;
  allowDraw?: boolean;
  onSquarePress?: (coord: Coord) => void;
  threatMarkCount?: number;
  /** The interface language: the accessible name is redrawn when it changes. */
  lang?: string;
}

const noop = () => undefined;

/** Hands a click the layer did not take to whatever lies beneath it at that point. */
function forwardClick(layer: HTMLElement, clientX: number, clientY: number): void {
  const doc = layer.ownerDocument;
  const stack = typeof doc.elementsFromPoint === 'function' ? doc.elementsFromPoint(clientX, clientY) : [];
  const target = stack.find((el) => el !== layer && !layer.contains(el) && getComputedStyle(el).pointerEvents !== 'none');
  if (!target) return;
  target.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, clientX, clientY, view: doc.defaultView }));
}

/** The pointer layer over the board that turns drags into sketches, clicks into removals, clears and squares. */
function BoardSketchLayerInner(props: BoardSketchLayerProps) {
  const latest = useRef(props);
  latest.current = props; // every event reads the sketches and marks as they are now
  const ref = useRef<HTMLDivElement>(null);
  const gesture = useRef<SketchGesture | null>(null);
  if (!gesture.current) {
    gesture.current = new SketchGesture((): SketchGestureContext => {
      const p = latest.current;
      return {
        padding: p.padding,
        cell: p.cell,
        flipped: p.flipped,
        mirrored: p.mirrored,
        sketches: p.sketches,
        threatMarkCount: p.threatMarkCount ?? 0,
        allowDraw: p.allowDraw ?? true,
        onPreview: p.onPreview ?? noop,
        onCommit: p.onCommit ?? noop,
        onRemove: p.onRemove,
        onClearAll: p.onClearAll,
        onSquarePress: p.onSquarePress,
      };
    });
  }
  const local = (e: { clientX: number; clientY: number }) => {
    const r = ref.current!.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };
  return (
    <div
      ref={ref}
      role="img"
      aria-label={boardT('board.sketchLayer')}
      data-testid="board-sketch-layer"
      style={{ position: 'absolute', inset: 0, touchAction: 'none' }}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        const p = local(e);
        gesture.current!.press(p.x, p.y);
        try {
          ref.current?.setPointerCapture(e.pointerId);
        } catch {
          // capture is a convenience only
        }
      }}
      onPointerMove={(e) => {
        if (!gesture.current!.isActive) return;
        const p = local(e);
        gesture.current!.move(p.x, p.y);
      }}
      onPointerUp={(e) => {
        if (!gesture.current!.isActive) return;
        const p = local(e);
        const outcome = gesture.current!.release(p.x, p.y, e.timeStamp);
        if (outcome === 'passThrough' && ref.current) forwardClick(ref.current, e.clientX, e.clientY);
      }}
      onPointerCancel={() => gesture.current!.cancel()}
      onLostPointerCapture={() => {
        if (gesture.current!.isDragging) gesture.current!.cancel();
      }}
      onDoubleClick={(e) => {
        e.preventDefault();
        e.stopPropagation();
        gesture.current!.doubleClick();
      }}
      onClick={(e) => e.stopPropagation()}
    />
  );
}

export const BoardSketchLayer = memo(BoardSketchLayerInner);
