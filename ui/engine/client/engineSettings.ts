// The user's engine settings (each field an integer, or null for automatic), kept under "engine-settings".

import { createPersistedStore } from '../../shell/persistence';

export const ENGINE_MULTIPV_MAX = 5;
export const ENGINE_DEPTH_MIN = 1;
export const ENGINE_DEPTH_MAX = 30;
export const ENGINE_MOVETIME_MS_CHOICES: readonly number[] = [
  1000, 2000, 3000, 5000, 8000, 10000, 12000, 15000, 20000, 30000, 60000,
];

export interface EngineSettings {
  threads: number | null;
  hashMb: number | null;
  multiPv: number | null;
  depth: number | null;
  moveTimeMs: number | null;
}

export const DEFAULT_ENGINE_SETTINGS: Readonly<EngineSettings> = Object.freeze({
  threads: null,
  hashMb: null,
  multiPv: null,
  depth: null,
  moveTimeMs: null,
});

function inRange(value: unknown, min: number, max: number): number | null {
  return typeof value === 'number' && Number.isInteger(value) && value >= min && value <= max ? value : null;
}

/** Any stored value to valid settings: a field survives only as an integer within its range. */
export function normalizeEngineSettings(value: unknown): EngineSettings {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return { ...DEFAULT_ENGINE_SETTINGS };
  const v = value as Record<string, unknown>;
  const moveTime = inRange(v.moveTimeMs, 1, Number.MAX_SAFE_INTEGER);
  return {
    threads: inRange(v.threads, 1, 1024),
    hashMb: inRange(v.hashMb, 1, 65536),
    multiPv: inRange(v.multiPv, 1, ENGINE_MULTIPV_MAX),
    depth: inRange(v.depth, ENGINE_DEPTH_MIN, ENGINE_DEPTH_MAX),
    moveTimeMs: moveTime !== null && ENGINE_MOVETIME_MS_CHOICES.includes(moveTime) ? moveTime : null,
  };
}

export function isDefaultEngineSettings(s: EngineSettings): boolean {
  return s.threads === null && s.hashMb === null && s.multiPv === null && s.depth === null && s.moveTimeMs === null;
}

export interface EngineSettingsState {
  settings: EngineSettings;
  setSettings: (settings: EngineSettings) => void;
}

export const useEngineSettingsStore = createPersistedStore<EngineSettingsState, { settings: EngineSettings }>(
  {
    name: 'engine-settings',
    version: 0,
    partialize: (s) => ({ settings: s.settings }),
    merge: (persisted, current) => ({
      ...current,
      settings: normalizeEngineSettings((persisted as { settings?: unknown } | undefined)?.settings),
    }),
  },
  (set) => ({
    settings: { ...DEFAULT_ENGINE_SETTINGS },
    setSettings: (settings) => set({ settings }),
  }),
);
