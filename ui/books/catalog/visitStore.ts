// Store "catalog-last-visit": the last game opened from each catalogue (a book key, or "qtb" for the
// series list) and the most recent visit of all.

import { createPersistedStore } from '../../shell/persistence';
import type { CatalogVisit } from './library';

export interface RecentCatalogVisit extends CatalogVisit {
  catalogKey: string;
  visitedAt: number;
}

interface CatalogVisitFields {
  lastByCatalog: Record<string, CatalogVisit>;
  recentVisit: RecentCatalogVisit | null;
}

export interface CatalogVisitState extends CatalogVisitFields {
  setLastVisit: (catalogKey: string, visit: CatalogVisit, now?: number) => void;
}

function isVisit(value: unknown): value is CatalogVisit {
  const v = value as CatalogVisit | null;
  return typeof v === 'object' && v !== null && typeof v.itemBookKey === 'string' && typeof v.itemId === 'number';
}

/** Keeps only well-formed visits of a stored state. */
function cleanStored(stored: unknown): Partial<CatalogVisitFields> {
  if (typeof stored !== 'object' || stored === null) return {};
  const { lastByCatalog, recentVisit } = stored as Record<string, unknown>;
  const out: Partial<CatalogVisitFields> = {};
  if (typeof lastByCatalog === 'object' && lastByCatalog !== null && !Array.isArray(lastByCatalog)) {
    const map: Record<string, CatalogVisit> = {};
    for (const [key, visit] of Object.entries(lastByCatalog)) {
      if (isVisit(visit)) map[key] = { itemBookKey: visit.itemBookKey, itemId: visit.itemId };
    }
    out.lastByCatalog = map;
  }
  const r = recentVisit as RecentCatalogVisit | null;
  if (r === null) out.recentVisit = null;
  else if (isVisit(r) && typeof r.catalogKey === 'string' && typeof r.visitedAt === 'number') {
    out.recentVisit = { catalogKey: r.catalogKey, itemBookKey: r.itemBookKey, itemId: r.itemId, visitedAt: r.visitedAt };
  }
  return out;
}

export const useCatalogVisitStore = createPersistedStore<CatalogVisitState, CatalogVisitFields>(
  {
    name: 'catalog-last-visit',
    version: 0,
    partialize: (s) => ({ lastByCatalog: s.lastByCatalog, recentVisit: s.recentVisit }),
    merge: (stored, current) => ({ ...current, ...cleanStored(stored) }),
  },
  (set) => ({
    lastByCatalog: {},
    recentVisit: null,
    setLastVisit: (catalogKey, visit, now = Date.now()) =>
      set((s) => ({
        lastByCatalog: { ...s.lastByCatalog, [catalogKey]: { itemBookKey: visit.itemBookKey, itemId: visit.itemId } },
        recentVisit: { catalogKey, itemBookKey: visit.itemBookKey, itemId: visit.itemId, visitedAt: now },
      })),
  }),
);
