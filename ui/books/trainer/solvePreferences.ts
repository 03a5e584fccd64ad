// Store "solve-preferences": the sides the user plays in the trainer (null: each line's own default).

import { createPersistedStore } from '../../shell/persistence';
import type { HumanSides } from './solutionLine';

export interface SolvePreferenceState {
  humanSides: HumanSides | null;
  setHumanSides: (value: HumanSides | null) => void;
}

/** A stored value is kept only when both sides are booleans and at least one is played. */
export function readHumanSides(value: unknown): HumanSides | null {
  if (typeof value !== 'object' || value === null) return null;
  const { red, black } = value as Record<string, unknown>;
  if (typeof red !== 'boolean' || typeof black !== 'boolean' || (!red && !black)) return null;
  return { red, black };
}

export const useSolvePreferenceStore = createPersistedStore<SolvePreferenceState, { humanSides: HumanSides | null }>(
  {
    name: 'solve-preferences',
    version: 0,
    partialize: (s) => ({ humanSides: s.humanSides }),
    merge: (stored, current) => ({ ...current, humanSides: readHumanSides(stored?.humanSides) }),
  },
  (set) => ({
    humanSides: null,
    setHumanSides: (value) => set({ humanSides: value === null ? null : readHumanSides(value) }),
  }),
);
