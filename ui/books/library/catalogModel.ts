// A book's catalogue as the book screen lists it: one group per chapter or volume, each with its game
// rows, the section tabs over the groups, and the place of the last visited game.
//
// Rows carry the key of the book they come from. In the series list the volumes number their games
// from 1 each, so a row is only ever identified by (book key, id), never by its id or the list's key.

import {
  catalogItemMap,
  filledItemIds,
  findCatalogItemLocation,
  getBookIndex,
  itemUnit,
  type BookIndex,
  type CatalogVisit,
  type GroupLabel,
  type ItemUnitKey,
} from '../catalog';
import {
  catalogItemFallbackTitle,
  chapterHandicapPath,
  chapterSubtitlePath,
  chapterTitlePath,
  formatItemTitle,
  itemSubtitlePath,
  itemTitlePath,
  sectionTabTitlePath,
  type Translate,
} from '../overlays';
import { catalogRecordKey } from './progress';

export interface CatalogRow {
  itemId: number;
  displayIndex: number;
  title: string;
  subtitle?: string;
  available: boolean;
  /** The book the game belongs to: the volume in the series list, else the listed book. */
  bookKey: string;
}

export interface CatalogGroup {
  key: string;
  label: GroupLabel;
  title: string;
  subtitle?: string;
  handicap?: string;
  section?: string;
  itemCount: number;
  unitKey: ItemUnitKey;
  rows: CatalogRow[];
}

/** Overlay look-up by book: the overlay's text under `key` when present, else `fallback`. */
export type TextFor = (bookKey: string, key: string, fallback: string) => string;

export interface CatalogTexts {
  textFor: TextFor;
  locale: string;
  t: Translate;
}

/** The identity of a row in its list (and of its record): "<its own book key>:<id>". */
export const catalogRowKey = (row: Pick<CatalogRow, 'bookKey' | 'itemId'>): string => catalogRecordKey(row.bookKey, row.itemId);

const optionalText = (textFor: TextFor, bookKey: string, key: string, fallback: string | undefined): string | undefined => {
  const text = textFor(bookKey, key, fallback ?? '');
  return text === '' ? undefined : text;
};

/** The groups of a book (or of the series "qtb") with their rows, texts through the overlays. */
export function buildCatalogGroups(catalogKey: string, { textFor, locale, t }: CatalogTexts, index: BookIndex = getBookIndex(catalogKey)): CatalogGroup[] {
  const itemMaps = new Map<string, ReturnType<typeof catalogItemMap>>();
  const itemsOf = (bookKey: string) => {
    let map = itemMaps.get(bookKey);
    if (!map) {
      map = catalogItemMap(bookKey === catalogKey ? index : getBookIndex(bookKey));
      itemMaps.set(bookKey, map);
    }
    return map;
  };
  return index.groups.map((group) => {
    const bookKey = group.bookKey ?? catalogKey;
    const items = itemsOf(bookKey);
    // a row is open only when its game has been prepared; the others are listed dimmed
    const available = filledItemIds(bookKey);
    const unitKey = itemUnit(bookKey);
    const rows = group.itemIds.map((itemId, position): CatalogRow => {
      const item = items.get(itemId);
      const displayIndex = item?.indexInGroup ?? position + 1;
      const fallback = catalogItemFallbackTitle(item, locale, formatItemTitle(unitKey, item?.indexInGroup ?? itemId, t));
      const row: CatalogRow = {
        itemId,
        displayIndex,
        title: textFor(bookKey, itemTitlePath(itemId), fallback),
        available: available.has(itemId),
        bookKey,
      };
      const subtitle = optionalText(textFor, bookKey, itemSubtitlePath(itemId), item?.subtitle);
      if (subtitle) row.subtitle = subtitle;
      return row;
    });
    const out: CatalogGroup = {
      key: group.key,
      label: group.label,
      title: textFor(catalogKey, chapterTitlePath(group.key), group.title),
      itemCount: rows.length,
      unitKey,
      rows,
    };
    const subtitle = optionalText(textFor, catalogKey, chapterSubtitlePath(group.key), group.subtitle);
    if (subtitle) out.subtitle = subtitle;
    const handicap = optionalText(textFor, bookKey, chapterHandicapPath(group.key), group.handicap);
    if (handicap) out.handicap = handicap;
    if (group.section !== undefined) out.section = group.section;
    return out;
  });
}

export interface SectionTab {
  code: string;
  title: string;
  groups: CatalogGroup[];
}

/**
 * The section tabs: one per distinct section code, in order of first appearance. Null when the groups
 * form one list: fewer than two codes, or no code holding more than one group.
 */
export function catalogSectionTabs(
  catalogKey: string,
  groups: readonly CatalogGroup[],
  index: BookIndex,
  { textFor, t }: Pick<CatalogTexts, 'textFor' | 't'>,
): SectionTab[] | null {
  const byCode = new Map<string, CatalogGroup[]>();
  for (const group of groups) {
    const code = group.section ?? '';
    const list = byCode.get(code);
    if (list) list.push(group);
    else byCode.set(code, [group]);
  }
  if (byCode.size < 2 || ![...byCode.values()].some((list) => list.length > 1)) return null;
  return [...byCode.entries()].map(([code, list]) => {
    const sectionTitle = index.groups.find((g) => (g.section ?? '') === code && g.sectionTitle)?.sectionTitle;
    const fallback = sectionTitle ?? t('catalog.sectionPart', { section: code });
    return { code, title: textFor(catalogKey, sectionTabTitlePath(code), fallback), groups: list };
  });
}

/** Where a visit sits among the groups: the group index and the row index in it, or null. */
export function locateVisit(groups: readonly CatalogGroup[], visit: CatalogVisit | null | undefined): { groupIndex: number; rowIndex: number } | null {
  const found = findCatalogItemLocation(
    groups.map((g) => ({ key: g.key, data: g.rows })),
    visit,
  );
  return found ? { groupIndex: found.sectionIndex, rowIndex: found.itemIndex } : null;
}

/** The tab holding the visited game; 0 when it is in none. */
export function tabOfVisit(tabs: readonly SectionTab[], visit: CatalogVisit | null | undefined): number {
  const at = tabs.findIndex((tab) => locateVisit(tab.groups, visit) !== null);
  return at < 0 ? 0 : at;
}

export const isVisitedRow = (row: CatalogRow, visit: CatalogVisit | null | undefined): boolean =>
  !!visit && row.bookKey === visit.itemBookKey && row.itemId === visit.itemId;

/** One line of the drawn list: a group header, or a game row. */
export type CatalogListEntry =
  | { kind: 'header'; key: string; group: CatalogGroup; expanded: boolean }
  | { kind: 'row'; key: string; row: CatalogRow };

/**
 * The lines of a group list: a single group's rows directly, without a header; otherwise each group's
 * header followed by its rows when it is expanded.
 */
export function flattenCatalogList(groups: readonly CatalogGroup[], expanded: ReadonlySet<string>): CatalogListEntry[] {
  const rowEntry = (row: CatalogRow): CatalogListEntry => ({ kind: 'row', key: catalogRowKey(row), row });
  if (groups.length === 1) return groups[0].rows.map(rowEntry);
  const out: CatalogListEntry[] = [];
  for (const group of groups) {
    const open = expanded.has(group.key);
    out.push({ kind: 'header', key: `group:${group.key}`, group, expanded: open });
    if (open) out.push(...group.rows.map(rowEntry));
  }
  return out;
}

/** The record keys of every listed row. */
export const listedRecordKeys = (groups: readonly CatalogGroup[]): string[] => groups.flatMap((g) => g.rows.map(catalogRowKey));

/** Lines drawn when a list opens, and how many more each time the drawn part runs short. */
export const INITIAL_LINES = 16;
export const LINES_PER_BATCH = 12;
/** Screens kept drawn above and below the one in view: a window of seven screens. */
export const SCREENS_AROUND = 3;

/** The drawn part of a list, lines [start, end); the lines outside it are empty space of their height. */
export interface ListWindow {
  start: number;
  end: number;
}

/** The first batch end at or after `count` lines: 16, 28, 40, ... */
export function batchEnd(count: number): number {
  return count <= INITIAL_LINES ? INITIAL_LINES : INITIAL_LINES + Math.ceil((count - INITIAL_LINES) / LINES_PER_BATCH) * LINES_PER_BATCH;
}

/**
 * The lines to draw of a list whose lines are `heights` tall (measured, or estimated until they are), seen
 * from `scrollTop` through a view `viewHeight` tall: from the first line that reaches into the three screens
 * above the view, to the batch end that covers the three screens below it. A list not laid out yet (no
 * view height) draws its first batch.
 */
export function listWindow(heights: readonly number[], scrollTop: number, viewHeight: number): ListWindow {
  const count = heights.length;
  if (!(viewHeight > 0)) return { start: 0, end: Math.min(count, INITIAL_LINES) };
  const top = scrollTop - SCREENS_AROUND * viewHeight;
  const bottom = scrollTop + (SCREENS_AROUND + 1) * viewHeight;
  let start = -1;
  let needed = count;
  let offset = 0;
  for (let i = 0; i < count; i++) {
    if (start < 0 && offset + heights[i] > top) start = i;
    if (offset >= bottom) {
      needed = i;
      break;
    }
    offset += heights[i];
  }
  if (start < 0) start = Math.max(0, count - 1);
  const end = Math.min(count, batchEnd(Math.max(needed, start + 1)));
  return { start: Math.min(start, end), end };
}
