// The home tab's "continue reading" row: the most recent visit, when the catalogue still lists it.

import {
  availableItemOrder,
  catalogItem,
  getBookIndex,
  getLibraryEntry,
  hasItem,
  isListedBookKey,
  itemDisplayChapter,
  itemHref,
  itemUnit,
  seriesKeyOf,
  type AccentKey,
  type CatalogVisit,
} from '../catalog';
import { bookTitlePath, catalogItemFallbackTitle, chapterTitlePath, formatItemTitle, itemTitlePath, type Translate } from '../overlays';
import { solvedCount } from '../trainer/srs';
import { catalogRecordKey, type TrainingRecords } from './progress';

/** A book's accent: its library entry's, else by its series (`vkr`, "qtb", the rest "sha"). */
export function bookAccent(bookKey: string): AccentKey {
  const entry = getLibraryEntry(bookKey);
  if (entry) return entry.accentKey;
  const series = seriesKeyOf(bookKey);
  return series === 'vkr' ? 'vkr' : series === 'qtb' ? 'qtb' : 'sha';
}

export interface ContinueReadingRow {
  href: string;
  accentKey: AccentKey;
  title: string;
  description: string;
  meta?: string;
}

export interface ContinueReadingInput {
  visit: CatalogVisit | null;
  /** The visit store has been read back. */
  visitsReady: boolean;
  locale: string;
  /** The visited book's overlay has loaded (Vietnamese needs none). */
  overlayReady: boolean;
  /** Overlay look-up in the visited book. */
  text: (key: string, fallback: string) => string;
  t: Translate;
  records: TrainingRecords;
  /** The training records have been read back. */
  recordsReady: boolean;
}

/** The row, or null while anything it needs is missing or the item is no longer listed. */
export function continueReadingRow(input: ContinueReadingInput): ContinueReadingRow | null {
  const { visit, visitsReady, locale, overlayReady, text, t, records, recordsReady } = input;
  if (!visitsReady || !visit || !isListedBookKey(visit.itemBookKey)) return null;
  const { itemBookKey: bookKey, itemId } = visit;
  if (!hasItem(bookKey, itemId)) return null;
  const index = getBookIndex(bookKey);
  const item = catalogItem(index, itemId);
  if (!item) return null;
  if (locale !== 'vi' && !overlayReady) return null;

  const fallback = catalogItemFallbackTitle(item, locale, formatItemTitle(itemUnit(bookKey), item.indexInGroup ?? itemId, t));
  const bookTitle = text(bookTitlePath(), index.title);
  const chapter = itemDisplayChapter(bookKey, itemId);
  const row: ContinueReadingRow = {
    href: itemHref(bookKey, itemId),
    accentKey: bookAccent(bookKey),
    title: text(itemTitlePath(itemId), fallback),
    description: chapter ? `${bookTitle} · ${text(chapterTitlePath(chapter.groupKey), chapter.title)}` : bookTitle,
  };
  if (recordsReady) {
    const order = availableItemOrder(bookKey);
    const solved = solvedCount(
      records,
      order.map((id) => catalogRecordKey(bookKey, id)),
    );
    if (order.length > 0 && solved > 0) row.meta = t('book.progressSolved', { solved, total: order.length });
  }
  return row;
}
