// Store "voded-last-visit": the last family opened, the last session of each family and the last game of
// each session, so that the opening screens open where the player left off.

import { createPersistedStore } from '../../shell/persistence';
import { vodedSessionVisitKey } from './keys';

interface VodedVisitFields {
  lastOpeningSlug: string | null;
  lastSessionByOpening: Record<string, number>;
  lastBySession: Record<string, { itemId: number }>;
}

export interface VodedVisitState extends VodedVisitFields {
  setLastOpening: (slug: string) => void;
  setLastSession: (slug: string, session: number) => void;
  setLastVisit: (slug: string, session: number, itemId: number) => void;
}

const isPositiveInt = (n: unknown): n is number => Number.isInteger(n) && (n as number) > 0;
const isMap = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Keeps only well-formed entries of a stored state (maps rebuilt without a prototype chain to trip on). */
export function cleanStoredVisits(stored: unknown): Partial<VodedVisitFields> {
  if (!isMap(stored)) return {};
  const out: Partial<VodedVisitFields> = {};
  const { lastOpeningSlug, lastSessionByOpening, lastBySession } = stored;
  if (typeof lastOpeningSlug === 'string' || lastOpeningSlug === null) out.lastOpeningSlug = lastOpeningSlug;
  if (isMap(lastSessionByOpening)) {
    out.lastSessionByOpening = Object.fromEntries(Object.entries(lastSessionByOpening).filter(([, n]) => isPositiveInt(n))) as Record<string, number>;
  }
  if (isMap(lastBySession)) {
    out.lastBySession = Object.fromEntries(
      Object.entries(lastBySession).flatMap(([k, v]) => (isMap(v) && isPositiveInt(v.itemId) ? [[k, { itemId: v.itemId }]] : [])),
    );
  }
  return out;
}

export const useVodedVisitStore = createPersistedStore<VodedVisitState, VodedVisitFields>(
  {
    name: 'voded-last-visit',
    version: 0,
    partialize: (s) => ({ lastOpeningSlug: s.lastOpeningSlug, lastSessionByOpening: s.lastSessionByOpening, lastBySession: s.lastBySession }),
    merge: (stored, current) => ({ ...current, ...cleanStoredVisits(stored) }),
  },
  (set) => ({
    lastOpeningSlug: null,
    lastSessionByOpening: {},
    lastBySession: {},
    setLastOpening: (slug) => set({ lastOpeningSlug: slug }),
    setLastSession: (slug, session) =>
      set((s) => ({ lastOpeningSlug: slug, lastSessionByOpening: { ...s.lastSessionByOpening, [slug]: session } })),
    setLastVisit: (slug, session, itemId) =>
      set((s) => ({
        lastOpeningSlug: slug,
        lastSessionByOpening: { ...s.lastSessionByOpening, [slug]: session },
        lastBySession: { ...s.lastBySession, [vodedSessionVisitKey(slug, session)]: { itemId } },
      })),
  }),
);

/** An own entry of a plain record (a key such as "constructor" is simply absent). */
export function ownEntry<V>(map: Record<string, V>, key: string): V | undefined {
  return Object.hasOwn(map, key) ? map[key] : undefined;
}
