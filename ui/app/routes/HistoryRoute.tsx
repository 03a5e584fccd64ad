// The history tab with each game's source labelled in the interface's language: the titles of the
// source's book read through that book's translation overlay and the library's (the series "qtb" and
// unknown books keep the titles stored with the game).

import { useCallback, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { isListedBookKey, type ItemLocation } from '../../books/catalog';
import { localizeGameSourceLabel, useCatalogOverlayBooks, useLibraryOverlay } from '../../books/overlays';
import { HistoryScreen } from '../../engine/history/HistoryScreen';
import { usePlayHistoryStore, type GameSource } from '../../engine/history/historyStore';

/** A stored source as a location, its missing titles empty. */
export const sourceLocation = (source: GameSource): ItemLocation => ({
  ...source,
  itemTitle: source.itemTitle ?? '',
  bookTitle: source.bookTitle ?? '',
  seriesTitle: source.seriesTitle ?? '',
});

export default function HistoryRoute() {
  const { t } = useTranslation();
  const games = usePlayHistoryStore((s) => s.games);
  const bookKeys = useMemo(
    () => games.flatMap((g) => (g.source && isListedBookKey(g.source.bookKey) ? [g.source.bookKey] : [])),
    [games],
  );
  const { overlays, locale } = useCatalogOverlayBooks(bookKeys);
  const library = useLibraryOverlay();
  const sourceLabel = useCallback(
    (source: GameSource) => localizeGameSourceLabel(sourceLocation(source), overlays, library.overlay, locale, t),
    [overlays, library.overlay, locale, t],
  );
  return <HistoryScreen sourceLabel={sourceLabel} />;
}
