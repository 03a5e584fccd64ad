// The hooks through which screens get overlays. Each follows the interface language; in Vietnamese no
// chunk is loaded. A language or key change while loading drops the stale answer.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { resolveLocale, useLocaleStore } from '../../shell/i18n';
import type { LocaleCode } from '../../shell/i18n';
import { loadCatalogOverlays, loadLibraryOverlay, loadVodedSessionOverlay } from './loaders';
import {
  EMPTY_OVERLAY,
  catalogText,
  libraryEntryDescription,
  libraryEntryTitle,
  librarySectionTitle,
  vodedSessionTitle,
  type Overlay,
} from './lookup';

/** The resolved interface language. */
export function useUiLocale(): LocaleCode {
  const preference = useLocaleStore((s) => s.preference);
  return resolveLocale(preference);
}

interface Loaded<T> {
  /** What the answer was asked for; an answer for anything else is not shown. */
  request: string;
  value: T;
}

/** Runs `load` for `request` unless `skip`; `ready` once the answer for the current request is in. */
function useLoaded<T>(request: string, skip: boolean, empty: T, load: () => Promise<T>): { value: T; ready: boolean } {
  const [loaded, setLoaded] = useState<Loaded<T> | null>(null);
  // `load` is derived from `request`: a new request is what starts a new load.
  const loadRef = useRef(load);
  loadRef.current = load;
  const emptyRef = useRef(empty);
  useEffect(() => {
    if (skip) return;
    let current = true;
    loadRef.current().then(
      (value) => current && setLoaded({ request, value }),
      () => current && setLoaded({ request, value: emptyRef.current }),
    );
    return () => {
      current = false;
    };
  }, [request, skip]);
  if (skip) return { value: empty, ready: true };
  if (loaded?.request !== request) return { value: empty, ready: false };
  return { value: loaded.value, ready: true };
}

const EMPTY_MAP: Record<string, Overlay> = Object.freeze({}) as Record<string, Overlay>;

export function useCatalogOverlayBooks(bookKeys: readonly string[]) {
  const locale = useUiLocale();
  const joined = [...new Set(bookKeys)].sort().join('|');
  const keys = useMemo(() => (joined === '' ? [] : joined.split('|')), [joined]);
  const skip = locale === 'vi' || keys.length === 0;
  const { value: overlays, ready } = useLoaded(`${locale}|${joined}`, skip, EMPTY_MAP, () =>
    loadCatalogOverlays(keys, locale),
  );
  const textFor = useCallback(
    (bookKey: string, key: string, fallback: string) => catalogText(overlays[bookKey], key, fallback),
    [overlays],
  );
  return { textFor, locale, ready, overlays };
}

export function useCatalogOverlay(bookKey: string | null | undefined) {
  const { overlays, ready, locale } = useCatalogOverlayBooks(bookKey ? [bookKey] : []);
  const overlay = (bookKey && overlays[bookKey]) || EMPTY_OVERLAY;
  const text = useCallback((key: string, fallback: string) => catalogText(overlay, key, fallback), [overlay]);
  return { text, ready, locale, overlay };
}

export function useLibraryOverlay() {
  const locale = useUiLocale();
  const { value: overlay, ready } = useLoaded(locale, locale === 'vi', EMPTY_OVERLAY, () => loadLibraryOverlay(locale));
  return {
    entryTitle: useCallback((entryKey: string, fallback: string) => libraryEntryTitle(overlay, entryKey, fallback), [overlay]),
    entryDescription: useCallback(
      (entryKey: string, fallback: string | null | undefined) => libraryEntryDescription(overlay, entryKey, fallback),
      [overlay],
    ),
    sectionTitle: useCallback((sectionId: string, fallback: string) => librarySectionTitle(overlay, sectionId, fallback), [overlay]),
    ready,
    locale,
    overlay,
  };
}

export function useVodedSessionOverlay() {
  const locale = useUiLocale();
  const { value: overlay, ready } = useLoaded(locale, locale === 'vi', EMPTY_OVERLAY, () => loadVodedSessionOverlay(locale));
  const sessionTitle = useCallback(
    (familySlug: string, session: number, fallback: string) => vodedSessionTitle(overlay, familySlug, session, fallback),
    [overlay],
  );
  return { sessionTitle, ready, locale, overlay };
}
