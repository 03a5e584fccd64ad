// The questions every screen asks of the book catalogue: which games exist, in which order, what comes
// before and after, where a game sits, and its record (downloaded on demand).

import { isNotFoundError, itemEncPath, itemUnit, loadEncryptedCuc, peekEncryptedCuc } from '../cdn';
import { readCuc, type Cuc } from '../study/cuc';
import { BOOK_KEYS, isListedBookKey, seriesKeyOf, type BookKey } from './bookKeys';
import { rawBookFile, rawFilledFile, rawSeriesFile } from './catalogData';
import { buildBookIndex, buildQtbSeriesIndex, type RawBook } from './normalize';
import type { BookGroup, BookIndex, CatalogItem, ItemLocation, RawQtbVolume, RawSatPhapBook, RawVkrIndex } from './types';

export { itemUnit };

function rawBook(key: BookKey): RawBook {
  const data = rawBookFile(key);
  if (key === 'vkr') return { shape: 'A', data: data as RawVkrIndex };
  if (key.startsWith('qtb:')) {
    const designator = key.slice('qtb:'.length);
    return { shape: 'B', data: data as RawQtbVolume, designator: /^\d+$/.test(designator) ? Number(designator) : designator };
  }
  return { shape: 'C', data: data as RawSatPhapBook };
}

const indexes = new Map<string, BookIndex>();

/** A book's index, built on first use; "qtb" gives the series listing. Unknown keys throw. */
export function getBookIndex(key: string): BookIndex {
  const cached = indexes.get(key);
  if (cached) return cached;
  let index: BookIndex;
  if (key === 'qtb') {
    const volumes = BOOK_KEYS.filter((k) => k.startsWith('qtb:')).map((bookKey) => ({ bookKey, index: getBookIndex(bookKey) }));
    index = buildQtbSeriesIndex(rawSeriesFile, volumes);
  } else if (isListedBookKey(key)) {
    index = buildBookIndex(rawBook(key));
  } else {
    throw new Error(`Unknown book: ${key}`);
  }
  indexes.set(key, index);
  return index;
}

const available = new Map<string, ReadonlySet<number>>();
const EMPTY: ReadonlySet<number> = new Set();

/** Every id that some group lists; empty for "qtb" and unknown keys. */
export function availableItemIds(key: string): ReadonlySet<number> {
  if (!isListedBookKey(key)) return EMPTY;
  let ids = available.get(key);
  if (!ids) {
    ids = new Set(getBookIndex(key).groups.flatMap((g) => g.itemIds));
    available.set(key, ids);
  }
  return ids;
}

export const hasItem = (key: string, id: number): boolean => availableItemIds(key).has(id);

/** "1-3,5" → {1, 2, 3, 5}; parts that are not ids are skipped. */
export function parseIdRanges(text: string): Set<number> {
  const ids = new Set<number>();
  for (const part of text.split(',')) {
    const m = /^\s*(\d+)(?:-(\d+))?\s*$/u.exec(part);
    if (!m) continue;
    const to = Number(m[2] ?? m[1]);
    for (let id = Number(m[1]); id <= to; id++) ids.add(id);
  }
  return ids;
}

const filled = new Map<string, ReadonlySet<number>>();

/**
 * The listed ids whose item has been prepared (the content build lists them); the others are shown as
 * "not yet prepared". A book the list does not name counts as fully prepared.
 */
export function filledItemIds(key: string): ReadonlySet<number> {
  let ids = filled.get(key);
  if (!ids) {
    const ranges = Object.hasOwn(rawFilledFile, key) ? rawFilledFile[key] : undefined;
    const listed = availableItemIds(key);
    ids = ranges === undefined ? listed : new Set([...parseIdRanges(ranges)].filter((id) => listed.has(id)));
    filled.set(key, ids);
  }
  return ids;
}

export const isItemFilled = (key: string, id: number): boolean => filledItemIds(key).has(id);

function orderOf(key: string, groups: BookGroup[]): number[] {
  const ids = availableItemIds(key);
  const taken = new Set<number>();
  const out: number[] = [];
  for (const group of groups) {
    for (const id of group.itemIds) {
      if (ids.has(id) && !taken.has(id)) {
        taken.add(id);
        out.push(id);
      }
    }
  }
  return out;
}

/** Reading order: the groups in order, each group's ids in order, each available id once. */
export function availableItemOrder(key: string): number[] {
  if (!isListedBookKey(key)) return [];
  return orderOf(key, getBookIndex(key).groups);
}

/** The available ids of the group holding `id`, in group order; empty when no group holds it. */
export function availableItemOrderInGroup(key: string, id: number): number[] {
  if (!isListedBookKey(key)) return [];
  const group = getBookIndex(key).groups.find((g) => g.itemIds.includes(id));
  return group ? orderOf(key, [group]) : [];
}

export function adjacentItems(key: string, id: number): { prevId: number | null; nextId: number | null } {
  const order = availableItemOrder(key);
  const at = order.indexOf(id);
  if (at < 0) return { prevId: null, nextId: null };
  return { prevId: at > 0 ? order[at - 1] : null, nextId: at < order.length - 1 ? order[at + 1] : null };
}

/**
 * A book game's record: null for an id the catalogue does not list (never requested) and for a file
 * the server does not have (404); other failures propagate.
 */
export async function loadItem(key: string, id: number): Promise<Cuc | null> {
  if (!hasItem(key, id)) return null;
  try {
    return await loadEncryptedCuc(itemEncPath(key, id), getBookIndex(key).dataVersion, readCuc);
  } catch (error) {
    if (isNotFoundError(error)) return null;
    throw error;
  }
}

/** The record if already downloaded, without any download. */
export function getCachedItem(key: string, id: number): Cuc | null {
  if (!hasItem(key, id)) return null;
  return peekEncryptedCuc<Cuc>(itemEncPath(key, id), getBookIndex(key).dataVersion) ?? null;
}

export const catalogItem = (index: BookIndex, id: number): CatalogItem | undefined => index.items.find((i) => i.id === id);

export function catalogItemMap(index: BookIndex): Map<number, CatalogItem> {
  const map = new Map<number, CatalogItem>();
  for (const item of index.items) if (!map.has(item.id)) map.set(item.id, item);
  return map;
}

function bookItem(key: string, id: number): CatalogItem | undefined {
  return isListedBookKey(key) ? catalogItem(getBookIndex(key), id) : undefined;
}

export const itemDisplayTitle = (key: string, id: number): string | null => bookItem(key, id)?.title ?? null;

/** Unit and index in the group (the id when absent), for titles built from the interface's strings. */
export function itemDisplayFallback(key: string, id: number): { unitKey: 'cuc' | 'bai'; index: number } {
  return { unitKey: itemUnit(key), index: bookItem(key, id)?.indexInGroup ?? id };
}

const SERIES_TITLES = { vkr: 'Tolvaren', qtb: 'Quất Trung Bí', 'sat-pha': 'Sát pháp' } as const;

export function resolveItemLocation(key: string, id: number): ItemLocation | null {
  const item = bookItem(key, id);
  if (!item) return null;
  const index = getBookIndex(key);
  const group = index.groups.find((g) => g.itemIds.includes(id));
  const location: ItemLocation = {
    bookKey: key,
    itemId: id,
    itemTitle: item.title,
    bookTitle: index.title,
    seriesTitle: SERIES_TITLES[seriesKeyOf(key)],
  };
  if (group?.title && group.title !== index.title) location.chapterTitle = group.title;
  return location;
}

export function itemDisplayChapter(key: string, id: number): { groupKey: string; title: string } | null {
  const location = resolveItemLocation(key, id);
  if (!location?.chapterTitle) return null;
  const group = getBookIndex(key).groups.find((g) => g.itemIds.includes(id))!;
  return { groupKey: group.key, title: location.chapterTitle };
}

/**
 * The chapter a screen names over one of its items: the group that lists it, when the group has a title,
 * also when that title is the book's own (a book of one chapter).
 */
export function itemChapterHeading(key: string, id: number): { groupKey: string; title: string } | null {
  if (!bookItem(key, id)) return null;
  const group = getBookIndex(key).groups.find((g) => g.itemIds.includes(id));
  return group?.title ? { groupKey: group.key, title: group.title } : null;
}

/** A played game's source as one line: series · book · chapter · item, empty and repeated titles left out. */
export function gameSourceLabel(source: Partial<ItemLocation>): string {
  const parts: string[] = [];
  for (const title of [source.seriesTitle, source.bookTitle, source.chapterTitle, source.itemTitle]) {
    if (!title) continue;
    if (parts.length > 0 && parts[parts.length - 1] === title) continue;
    parts.push(title);
  }
  return parts.join(' · ');
}
