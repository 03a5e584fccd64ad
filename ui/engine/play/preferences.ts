// The saved play preferences ("play-preferences", version 10) with the migration of older versions'
// depths, and the game settings derived from them.

import { createPersistedStore } from '../../shell/persistence';
import { canonicalPlayDepth } from './levels';
import { DEFAULT_ENGINE_SIDES, type EngineSides, engineSidesFromHumanSide, primaryHumanSide } from './sides';

export const PLAY_PREFERENCES_VERSION = 10;

export interface PlayPreferences {
  engineSides: EngineSides;
  depth: number;
  coach: boolean;
}

export interface PlayGameSettings {
  engineSides: EngineSides;
  depth: number;
  flipped: boolean;
  coach: boolean;
}

const TABLE_A: Readonly<Record<number, number>> = { 10: 5, 13: 10, 16: 15, 20: 20 };
const TABLE_B: Readonly<Record<number, number>> = { 2: 5, 5: 10, 10: 15, 12: 5, 18: 20, 20: 10, 32: 15, 45: 20 };
const TABLE_C: Readonly<Record<number, number>> = { 5: 5, 10: 8, 15: 11, 20: 14 };
const TABLE_D: Readonly<Record<number, number>> = { 5: 5, 8: 10, 11: 14, 14: 18 };

const mapWith = (table: Readonly<Record<number, number>>, d: number) => (Object.hasOwn(table, d) ? table[d] : d);

export function migratePlayDepth(depth: number, storedVersion: number): number {
  if (storedVersion >= PLAY_PREFERENCES_VERSION) return depth;
  let d = depth;
  if (storedVersion < 6) d = mapWith(storedVersion === 5 ? TABLE_A : TABLE_B, d);
  if (storedVersion < 7) d = mapWith(TABLE_C, d);
  if (storedVersion < 9) {
    d = mapWith(TABLE_D, d);
    if (d === 5) d = 1;
  }
  if (d === 10) d = 2;
  return canonicalPlayDepth(d);
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function readSides(v: unknown): EngineSides | null {
  return isRecord(v) && typeof v.red === 'boolean' && typeof v.black === 'boolean' ? { red: v.red, black: v.black } : null;
}

/** Stored preferences of any version before migration of the depth; null when unusable. */
function readLegacyPreferences(value: unknown): PlayPreferences | null {
  if (!isRecord(value) || typeof value.depth !== 'number' || !Number.isFinite(value.depth)) return null;
  const sides = readSides(value.engineSides);
  if (sides) return { engineSides: sides, depth: value.depth, coach: value.coach === true };
  if (value.humanSide === 'red' || value.humanSide === 'black') {
    return { engineSides: engineSidesFromHumanSide(value.humanSide), depth: value.depth, coach: false };
  }
  return null;
}

export function migratePlayPreferences(persisted: unknown, storedVersion: number): { preferences: PlayPreferences | null } {
  const prefs = readLegacyPreferences(isRecord(persisted) ? persisted.preferences : null);
  if (!prefs) return { preferences: null };
  return { preferences: { ...prefs, depth: migratePlayDepth(prefs.depth, storedVersion) } };
}

/** Current-version preferences read back: the same checks, no depth change. */
function readPreferences(value: unknown): PlayPreferences | null {
  const prefs = readLegacyPreferences(value);
  return prefs && Number.isInteger(prefs.depth) && prefs.depth > 0 ? prefs : null;
}

export function playSessionFromPreferences(preferences: PlayPreferences): PlayGameSettings {
  const engineSides = preferences.engineSides ?? { ...DEFAULT_ENGINE_SIDES };
  return {
    engineSides,
    depth: canonicalPlayDepth(preferences.depth),
    flipped: primaryHumanSide(engineSides) === 'black',
    coach: preferences.coach === true,
  };
}

export interface PlayPreferenceState {
  preferences: PlayPreferences | null;
  setPreferences: (preferences: PlayPreferences) => void;
}

export const usePlayPreferenceStore = createPersistedStore<PlayPreferenceState, { preferences: PlayPreferences | null }>(
  {
    name: 'play-preferences',
    version: PLAY_PREFERENCES_VERSION,
    partialize: (s) => ({ preferences: s.preferences }),
    migrate: migratePlayPreferences,
    merge: (persisted, current) => ({ ...current, preferences: readPreferences(persisted?.preferences) }),
  },
  (set) => ({
    preferences: null,
    setPreferences: (preferences) => set({ preferences }),
  }),
);
