// Loading overlays: book overlays cached per key and language for the run; the library and session
// overlays keep only the last language's overlay. A missing or broken chunk gives an empty overlay.

import { bookOverlayChunk, libraryOverlayChunk, sessionOverlayChunk, type ChunkLoader } from './chunks';
import { EMPTY_OVERLAY, type Overlay } from './lookup';

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/** A chunk's value (or its default export) when it is a plain object, else an empty overlay. */
function overlayOf(value: unknown): Overlay {
  const inner = isPlainObject(value) && isPlainObject(value.default) ? value.default : value;
  return isPlainObject(inner) ? inner : EMPTY_OVERLAY;
}

const hasKeys = (o: Overlay) => Object.keys(o).length > 0;

const bookCache = new Map<string, Overlay>();

/** The chunk loader of a book's overlay in a language, or undefined. */
export const loadCatalogOverlayModule = (bookKey: string, locale: string): ChunkLoader | undefined =>
  locale === 'vi' ? undefined : bookOverlayChunk(bookKey, locale);

export async function loadCatalogOverlay(bookKey: string, locale: string): Promise<Overlay> {
  if (locale === 'vi') return EMPTY_OVERLAY;
  const cacheKey = `${bookKey}:${locale}`;
  const cached = bookCache.get(cacheKey);
  if (cached && hasKeys(cached)) return cached;
  const chunk = loadCatalogOverlayModule(bookKey, locale);
  if (!chunk) {
    bookCache.set(cacheKey, EMPTY_OVERLAY);
    return EMPTY_OVERLAY;
  }
  let overlay: Overlay;
  try {
    overlay = overlayOf(await chunk());
  } catch {
    return EMPTY_OVERLAY; // not cached: the next request tries again
  }
  if (hasKeys(overlay)) bookCache.set(cacheKey, overlay);
  return overlay;
}

/** Every key's overlay, loaded together; the map is complete once all have answered. */
export async function loadCatalogOverlays(bookKeys: readonly string[], locale: string): Promise<Record<string, Overlay>> {
  if (locale === 'vi') return {};
  const overlays = await Promise.all(bookKeys.map((key) => loadCatalogOverlay(key, locale)));
  return Object.fromEntries(bookKeys.map((key, i) => [key, overlays[i]]));
}

/** A cache of one language's overlay; a failed load is kept until another language is loaded. */
function singleSlot(chunkFor: (locale: string) => ChunkLoader | undefined) {
  let slot: { locale: string; overlay: Overlay } | null = null;
  return {
    async load(locale: string): Promise<Overlay> {
      if (locale === 'vi') return EMPTY_OVERLAY;
      if (slot?.locale === locale) return slot.overlay;
      const chunk = chunkFor(locale);
      let overlay = EMPTY_OVERLAY;
      if (chunk) {
        try {
          overlay = overlayOf(await chunk());
        } catch {
          overlay = EMPTY_OVERLAY;
        }
      }
      slot = { locale, overlay };
      return overlay;
    },
    reset() {
      slot = null;
    },
  };
}

const library = singleSlot(libraryOverlayChunk);
const sessions = singleSlot(sessionOverlayChunk);

export const loadLibraryOverlay = (locale: string): Promise<Overlay> => library.load(locale);
export const loadVodedSessionOverlay = (locale: string): Promise<Overlay> => sessions.load(locale);

/** Forgets every cached overlay (tests only). */
export function resetOverlayCachesForTests(): void {
  bookCache.clear();
  library.reset();
  sessions.reset();
}
