// Store "training-progress": one training record per record key, replaced on every recorded solve.

import { useEffect, useState } from 'react';
import { createPersistedStore } from '../../shell/persistence';
import { applySolve, dueProblems, readTrainingRecords, type SolveOutcome, type TrainingRecord } from './srs';

export interface TrainingProgressState {
  records: Record<string, TrainingRecord>;
  recordSolve: (key: string, outcome: SolveOutcome, now: number) => void;
  reset: () => void;
}

export const useTrainingProgressStore = createPersistedStore<TrainingProgressState, { records: Record<string, TrainingRecord> }>(
  {
    name: 'training-progress',
    version: 0,
    partialize: (s) => ({ records: s.records }),
    // malformed records are left out when read back
    merge: (stored, current) => ({ ...current, records: readTrainingRecords(stored?.records) }),
  },
  (set, get) => ({
    records: {},
    recordSolve: (key, outcome, now) => {
      const records = get().records;
      const old = Object.hasOwn(records, key) ? records[key] : null;
      // a line played out with revealed moves is not solved: it brings a known item back, marks none
      if (!old && outcome.hintsUsed > 0) return;
      set({ records: { ...records, [key]: applySolve(old, outcome, now) } });
    },
    reset: () => set({ records: {} }),
  }),
);

/**
 * The number of problems due for review at `now` (default: the time of drawing), or null until the
 * training store has been read back. The home screen's review badge shows it.
 */
export function useDueProblemCount(now?: number): number | null {
  const hydrated = useTrainingProgressStore((s) => s._hasHydrated);
  const records = useTrainingProgressStore((s) => s.records);
  const [drawnAt, setDrawnAt] = useState(() => Date.now());
  // a new drawing time whenever the records change, so a solve just recorded is counted at once
  useEffect(() => setDrawnAt(Date.now()), [records]);
  if (!hydrated) return null;
  return dueProblems(records, now ?? drawnAt).length;
}
