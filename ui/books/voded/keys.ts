// Keys and routes of the opening database.

/** The key under which trainer records and bookmarks of an opening game are kept. */
export const vodedRecordKey = (bookSlug: string, session: number, id: number): string => `voded:${bookSlug}:${session}:${id}`;

const DIGITS = /^\d+$/;

/** "voded:<slug>:<session>:<id>" → its parts; null for anything else. */
export function parseVodedRecordKey(key: string): { bookSlug: string; session: number; globalId: number } | null {
  const parts = key.split(':');
  if (parts.length !== 4) return null;
  const [head, bookSlug, session, id] = parts;
  if (head !== 'voded' || !bookSlug || !DIGITS.test(session) || !DIGITS.test(id)) return null;
  return { bookSlug, session: Number(session), globalId: Number(id) };
}

/** The key of a session in the visit store: "<slug>:<session>". */
export const vodedSessionVisitKey = (bookSlug: string, session: number): string => `${bookSlug}:${session}`;

export const VODED_HREF = '/voded';
export const vodedSessionsHref = (bookSlug: string): string => `/voded/${encodeURIComponent(bookSlug)}`;
export const vodedCatalogHref = (bookSlug: string, session: number): string => `${vodedSessionsHref(bookSlug)}/${session}`;
export const vodedItemHref = (bookSlug: string, session: number, id: number): string => `${vodedCatalogHref(bookSlug, session)}/${id}`;

/**
 * A route's number: only plain decimal digits without a leading zero, within the safe integers; else null
 * ("1.5", "1e3", " 7", "07" and "" are not numbers here).
 */
export function parseRouteNumber(text: string | undefined): number | null {
  if (text == null || !/^[1-9]\d{0,8}$/.test(text)) return null;
  return Number(text);
}
