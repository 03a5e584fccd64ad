/// <reference types="vite/client" />
// The built-in catalogue of the opening database: the openings list (bundled), one file per family and
// one index per session (separate chunks, read on first use and kept for the run). Every look-up goes
// through a Map built from the openings list, so route text never reaches an object's prototype.

import openingsFile from '../../../content/voded/openings.json';
import { vodedAdjacentIds, vodedChapterItemIds, vodedChapterOfId, vodedSessionItemIds } from './numbering';

export interface VodedOpening {
  slug: string;
  title: string;
  titleZh: string;
  parentTermId: number;
  sessionCount: number;
  totalGames: number;
  totalChapters: number;
  availableGames: number;
}

export interface VodedSessionEntry {
  session: number;
  slug: string;
  dir: string;
  key: string;
  title: string;
  titleZh: string;
  termId: number;
  ecco?: string;
  totalGames: number;
  totalChapters: number;
  availableGames: number;
}

export interface VodedBookSessions {
  book: { slug: string; title: string; titleZh: string; parentTermId: number };
  sessionCount: number;
  totalGames: number;
  totalChapters: number;
  availableGames: number;
  sessions: VodedSessionEntry[];
}

export interface VodedSessionIndex {
  title: string;
  titleZh: string;
  source: string;
  bookSlug: string;
  session: number;
  sessionDir: string;
  termId: number;
  ecco?: string;
  totalItems: number;
  availableItems: number;
  /** Absent: the session's games are requested without a version. */
  dataVersion?: number;
}

type Loader = () => Promise<unknown>;

/** Whether a game of the session has been prepared: the data server holds ids 1 … `availableItems`. */
export const vodedGameReady = (index: Pick<VodedSessionIndex, 'availableItems'>, id: number): boolean => Number.isInteger(id) && id >= 1 && id <= index.availableItems;

const OPENINGS: readonly VodedOpening[] = (openingsFile as { openings: VodedOpening[] }).openings;
const OPENING_BY_SLUG = new Map(OPENINGS.map((o) => [o.slug, o]));

const bookFiles = import.meta.glob('../../../content/voded/books/*.json', { import: 'default' }) as Record<string, Loader>;
const sessionFiles = import.meta.glob('../../../content/voded/sessions/*/*.json', { import: 'default' }) as Record<string, Loader>;

/** Family slug → its file. */
export const VODED_BOOK_SESSIONS: ReadonlyMap<string, Loader> = new Map(
  OPENINGS.flatMap((o) => {
    const loader = bookFiles[`../../../content/voded/books/${o.slug}.json`];
    return loader ? [[o.slug, loader] as const] : [];
  }),
);

const pad2 = (n: number) => String(n).padStart(2, '0');

/** "<family slug>:<session>" → the session's index file. */
export const VODED_SESSION_INDEXES: ReadonlyMap<string, Loader> = new Map(
  OPENINGS.flatMap((o) =>
    Array.from({ length: o.sessionCount }, (_, i) => {
      const loader = sessionFiles[`../../../content/voded/sessions/${o.slug}/s${pad2(i + 1)}.json`];
      return loader ? [[`${o.slug}:${i + 1}`, loader] as const] : [];
    }).flat(),
  ),
);

export const getVodedOpenings = (): readonly VodedOpening[] => OPENINGS;
export const getVodedOpening = (slug: string): VodedOpening | undefined => OPENING_BY_SLUG.get(slug);

const bookCache = new Map<string, Promise<VodedBookSessions | null>>();
const bookReady = new Map<string, VodedBookSessions | null>();
const sessionCache = new Map<string, Promise<VodedSessionIndex | null>>();
const sessionReady = new Map<string, VodedSessionIndex | null>();

function cachedLoad<T>(
  key: string,
  loaders: ReadonlyMap<string, Loader>,
  pending: Map<string, Promise<T | null>>,
  ready: Map<string, T | null>,
  clean: (raw: unknown) => T,
): Promise<T | null> {
  const known = pending.get(key);
  if (known) return known;
  const loader = loaders.get(key);
  const promise = loader
    ? loader().then(
        (raw) => {
          const value = clean(raw);
          ready.set(key, value);
          return value;
        },
        (error: unknown) => {
          // a chunk that failed to arrive is asked for again next time
          pending.delete(key);
          throw error;
        },
      )
    : Promise.resolve(null);
  if (!loader) ready.set(key, null);
  pending.set(key, promise);
  return promise;
}

/** A family's file (null for an unknown slug); read on first use, kept for the run. */
export const getVodedBookSessions = (slug: string): Promise<VodedBookSessions | null> =>
  cachedLoad(slug, VODED_BOOK_SESSIONS, bookCache, bookReady, (raw) => raw as VodedBookSessions);

/** The family file if already read (undefined: not yet asked for or still loading). */
export const peekVodedBookSessions = (slug: string): VodedBookSessions | null | undefined => bookReady.get(slug);

function cleanSessionIndex(raw: unknown): VodedSessionIndex {
  const { groups: _groups, items: _items, ...rest } = raw as VodedSessionIndex & { groups?: unknown; items?: unknown };
  return rest;
}

const sessionKey = (slug: string, session: number) => `${slug}:${session}`;

/** A session's index (null for an unknown family or session); read on first use, kept for the run. */
export const getVodedSessionIndex = (slug: string, session: number): Promise<VodedSessionIndex | null> =>
  cachedLoad(sessionKey(slug, session), VODED_SESSION_INDEXES, sessionCache, sessionReady, cleanSessionIndex);

/** The session index if already read (undefined: not yet asked for or still loading). */
export const peekVodedSessionIndex = (slug: string, session: number): VodedSessionIndex | null | undefined =>
  sessionReady.get(sessionKey(slug, session));

/** Ids 1 … totalItems of a session (empty for an unknown session). */
export const vodedAvailableItemOrder = async (slug: string, session: number): Promise<number[]> =>
  vodedSessionItemIds((await getVodedSessionIndex(slug, session))?.totalItems ?? 0);

/** The ids of the chapter holding `id`. */
export const vodedAvailableItemOrderInGroup = async (slug: string, session: number, id: number): Promise<number[]> =>
  vodedChapterItemIds(vodedChapterOfId(id), (await getVodedSessionIndex(slug, session))?.totalItems ?? 0);

/** Neighbours of `id` in 1 … totalItems; null at the ends and for an id outside. */
export const vodedAdjacentAvailable = async (slug: string, session: number, id: number) =>
  vodedAdjacentIds((await getVodedSessionIndex(slug, session))?.totalItems ?? 0, id);

/** Forgets what was read (tests only). */
export function resetVodedCatalogForTests(): void {
  bookCache.clear();
  bookReady.clear();
  sessionCache.clear();
  sessionReady.clear();
}
