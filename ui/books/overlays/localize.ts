// Catalogue labels in the interface language: item units, group labels, section counts, and a game's
// location with every title read through the overlays.

import { catalogItem, gameSourceLabel, getBookIndex, itemUnit, resolveItemLocation } from '../catalog/catalog';
import { isListedBookKey, seriesKeyOf } from '../catalog/bookKeys';
import type { GroupLabel, ItemLocation, ItemUnitKey } from '../catalog/types';
import { bookTitlePath, chapterTitlePath, itemTitlePath, libraryEntryTitlePath, librarySectionTitlePath } from './keys';
import { catalogItemFallbackTitle, catalogText, type Overlay } from './lookup';

/** The interface's string function (i18next's `t`). */
export type Translate = (key: string, values?: Record<string, unknown>) => string;

/**
 * The unit's name ("Game", "Bài"); lower case, the word that follows a count, in the count's plural form
 * ("1 game", "12 problems").
 */
export function formatItemUnit(unit: ItemUnitKey, t: Translate, lowerCase = false, count = 1): string {
  if (lowerCase) return t(unit === 'cuc' ? 'library.unitCucLower' : 'library.unitBaiLower', { count });
  return t(unit === 'cuc' ? 'library.unitCuc' : 'library.unitBai');
}

/** "Game 3", "Bài 12". */
export const formatItemTitle = (unit: ItemUnitKey, n: number, t: Translate): string => `${formatItemUnit(unit, t)} ${n}`;

export function formatCatalogGroupLabel(label: GroupLabel, t: Translate): string {
  if (label.kind === 'chapter') return t('library.chapter', { n: label.n });
  if (label.kind === 'volumeRange') return t('library.volumeRange', { start: label.start, end: label.end });
  return t('library.volume', { n: label.n });
}

export const formatSectionIncludes = (count: number, unit: ItemUnitKey, t: Translate): string =>
  t('catalog.sectionIncludes', { count, unit: formatItemUnit(unit, t, true, count) });

/** The series title: the library's "sat-pha" section, or the entry of "series:qtb" or `vkr`. */
export function localizedSeriesTitle(seriesKey: string, libraryOverlay: Overlay | null | undefined, fallback: string): string {
  if (seriesKey === 'sat-pha') return catalogText(libraryOverlay, librarySectionTitlePath('sat-pha'), fallback);
  if (seriesKey === 'qtb') return catalogText(libraryOverlay, libraryEntryTitlePath('series:qtb'), fallback);
  if (seriesKey === 'vkr') return catalogText(libraryOverlay, libraryEntryTitlePath('vkr'), fallback);
  return fallback;
}

export function localizeItemLocation(
  bookKey: string,
  itemId: number,
  bookOverlay: Overlay | null | undefined,
  libraryOverlay: Overlay | null | undefined,
  locale: string,
  t: Translate,
): ItemLocation | null {
  const location = resolveItemLocation(bookKey, itemId);
  if (!location) return null;
  const index = getBookIndex(bookKey);
  const item = catalogItem(index, itemId);
  const group = index.groups.find((g) => g.itemIds.includes(itemId));
  const defaultTitle = formatItemTitle(itemUnit(bookKey), item?.indexInGroup ?? itemId, t);
  const out: ItemLocation = {
    bookKey,
    itemId,
    itemTitle: catalogText(bookOverlay, itemTitlePath(itemId), catalogItemFallbackTitle(item, locale, defaultTitle)),
    bookTitle: catalogText(bookOverlay, bookTitlePath(), location.bookTitle),
    seriesTitle: localizedSeriesTitle(seriesKeyOf(bookKey), libraryOverlay, location.seriesTitle),
  };
  if (group && location.chapterTitle) out.chapterTitle = catalogText(bookOverlay, chapterTitlePath(group.key), location.chapterTitle);
  return out;
}

/** The label of a played game's source in the interface language; the series "qtb" keeps its stored label. */
export function localizeGameSourceLabel(
  stored: ItemLocation,
  overlaysByBook: Readonly<Record<string, Overlay>>,
  libraryOverlay: Overlay | null | undefined,
  locale: string,
  t: Translate,
): string {
  if (!isListedBookKey(stored.bookKey)) return gameSourceLabel(stored);
  const localized = localizeItemLocation(stored.bookKey, stored.itemId, overlaysByBook[stored.bookKey], libraryOverlay, locale, t);
  return gameSourceLabel(localized ?? stored);
}
