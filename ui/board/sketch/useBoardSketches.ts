import { useCallback, useRef, useState } from 'react';
import type { Coord } from '../rules/model';
import type { Sketch } from './sketchGeometry';

export const EMPTY_SKETCHES: readonly Sketch[] = Object.freeze([]) as readonly Sketch[];
export const EMPTY_MARKS: readonly Coord[] = Object.freeze([]) as readonly Coord[];

function sameSquare(a: Coord, b: Coord): boolean {
  return a.col === b.col && a.row === b.row;
}

/** Runs `reset` during render whenever the key differs from the previous render's. */
function useResetOnKey(resetKey: unknown, reset: () => void): void {
  const seen = useRef(resetKey);
  if (!Object.is(seen.current, resetKey)) {
    seen.current = resetKey;
    reset();
  }
}

export interface BoardSketches {
  sketches: readonly Sketch[];
  preview: Sketch | null;
  setPreview: (sketch: Sketch | null) => void;
  commitStroke: (from: Coord, to: Coord) => void;
  undoSketch: () => void;
  removeSketchAt: (index: number) => void;
  clearSketches: () => void;
}

/** The user's arrows on one position; emptied whenever resetKey changes. */
export function useBoardSketches(resetKey: unknown): BoardSketches {
  const [sketches, setSketches] = useState<readonly Sketch[]>(EMPTY_SKETCHES);
  const [preview, setPreview] = useState<Sketch | null>(null);
  useResetOnKey(resetKey, () => {
    setSketches((s) => (s.length === 0 ? s : EMPTY_SKETCHES));
    setPreview(null);
  });
  const commitStroke = useCallback((from: Coord, to: Coord) => {
    if (sameSquare(from, to)) return;
    setSketches((s) => [...s, { from, to }]);
  }, []);
  const undoSketch = useCallback(() => {
    setSketches((s) => (s.length === 0 ? s : s.slice(0, -1)));
    setPreview(null);
  }, []);
  const removeSketchAt = useCallback((index: number) => {
    setSketches((s) => (index < 0 || index >= s.length || !Number.isInteger(index) ? s : s.filter((_, i) => i !== index)));
    setPreview(null);
  }, []);
  const clearSketches = useCallback(() => {
    setSketches((s) => (s.length === 0 ? s : EMPTY_SKETCHES));
    setPreview(null);
  }, []);
  return { sketches, preview, setPreview, commitStroke, undoSketch, removeSketchAt, clearSketches };
}

export interface BoardMarks {
  marks: readonly Coord[];
  toggleMark: (coord: Coord) => void;
  clearMarks: () => void;
}

/** Squares the user marked on one position; emptied whenever resetKey changes. */
export function useBoardMarks(resetKey: unknown): BoardMarks {
  const [marks, setMarks] = useState<readonly Coord[]>(EMPTY_MARKS);
  useResetOnKey(resetKey, () => setMarks((m) => (m.length === 0 ? m : EMPTY_MARKS)));
  const toggleMark = useCallback((coord: Coord) => {
    setMarks((m) =>
      m.some((c) => sameSquare(c, coord)) ? m.filter((c) => !sameSquare(c, coord)) : [...m, { col: coord.col, row: coord.row }],
    );
  }, []);
  const clearMarks = useCallback(() => setMarks((m) => (m.length === 0 ? m : EMPTY_MARKS)), []);
  return { marks, toggleMark, clearMarks };
}
