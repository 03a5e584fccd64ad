// Store "study-progress": the lines a reader has seen to their end, by study key, with the time each was
// first finished.

import { createPersistedStore } from '../../shell/persistence';
import { isStudiedKeyUnderBranch } from './frames';

export interface StudyProgressState {
  studied: Record<string, number>;
  /** Adds the key; a key already present keeps its first time and nothing is written. */
  markStudied: (key: string, now?: number) => void;
  /** Removes the branch's key and every key under it; nothing is written when none matched. */
  clearStudied: (branchKey: string) => void;
  isStudied: (key: string) => boolean;
  reset: () => void;
}

function cleanStudied(value: unknown): Record<string, number> {
  const out: Record<string, number> = {};
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return out;
  for (const [k, v] of Object.entries(value)) if (typeof v === 'number' && Number.isFinite(v)) out[k] = v;
  return out;
}

export const useStudyProgressStore = createPersistedStore<StudyProgressState, { studied: Record<string, number> }>(
  {
    name: 'study-progress',
    version: 0,
    partialize: (s) => ({ studied: s.studied }),
    merge: (stored, current) => ({ ...current, studied: cleanStudied(stored?.studied) }),
  },
  (set, get) => ({
    studied: {},
    markStudied: (key, now = Date.now()) => {
      if (Object.hasOwn(get().studied, key)) return;
      set({ studied: { ...get().studied, [key]: now } });
    },
    clearStudied: (branchKey) => {
      const studied = get().studied;
      const kept = Object.fromEntries(Object.entries(studied).filter(([k]) => !isStudiedKeyUnderBranch(k, branchKey)));
      if (Object.keys(kept).length === Object.keys(studied).length) return;
      set({ studied: kept });
    },
    isStudied: (key) => Object.hasOwn(get().studied, key),
    reset: () => set({ studied: {} }),
  }),
);
