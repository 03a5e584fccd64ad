import { afterEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../shell/i18n';
import { filledItemIds, getBookIndex, getLibrarySections, parseIdRanges, type BookIndex, type CatalogVisit } from '../catalog';
import { rawFilledFile } from '../catalog/catalogData';
import { progressKey } from '../viewer/BookItemRoute';
import {
  buildCatalogGroups,
  catalogRowKey,
  catalogSectionTabs,
  flattenCatalogList,
  batchEnd,
  isVisitedRow,
  listWindow,
  listedRecordKeys,
  locateVisit,
  tabOfVisit,
  type TextFor,
} from './catalogModel';
import { bookAccent, continueReadingRow, type ContinueReadingInput } from './continueReading';
import { pagerSlideAt } from './guidePager';
import { retryBounded } from './idle';
import { entryMeta, sectionEntries } from './libraryEntries';
import { INITIAL_SRS, dueProblems, type TrainingRecord } from '../trainer/srs';
import { catalogRecordKey, listProgress, progressStatus, reviewBadgeText, showsListProgress, type TrainingRecords } from './progress';

/** The interface's English strings. */
const t = i18n.getFixedT('en') as (key: string, values?: Record<string, unknown>) => string;

/** Overlays by book key; an absent or empty text falls back. */
const overlays = (map: Record<string, Record<string, string>>): TextFor => (book, key, fallback) => map[book]?.[key] || fallback;
const NO_OVERLAY = overlays({});

const DAY = 86_400_000;
const NOW = 1_800_000_000_000;
const record = (status: 'solved' | 'mastered', dueAt: number): TrainingRecord => ({
  status,
  attempts: 1,
  bestMistakes: 0,
  lastMistakes: 0,
  lastHints: 0,
  solvedAt: 0,
  srs: { ...INITIAL_SRS, dueAt },
});

describe('catalogue groups', () => {
  it('opens only the rows whose game has been prepared, in the series list by each volume', () => {
    // qtb:5-6 and jian-yi-sheng-shi have games that are not prepared yet; rows follow the generated list
    for (const key of ['qtb', 'jian-yi-sheng-shi', 'sat-pha:sha-zhao-da-quan']) {
      const rows = buildCatalogGroups(key, { textFor: NO_OVERLAY, locale: 'en', t }).flatMap((g) => g.rows);
      const open = rows.filter((r) => r.available);
      expect(open.length, key).toBeGreaterThan(0);
      expect(open.length, key).toBeLessThan(rows.length);
      for (const row of rows) expect(row.available, `${row.bookKey} ${row.itemId}`).toBe(parseIdRanges(rawFilledFile[row.bookKey]).has(row.itemId));
    }
  });

  it.each([
    ['ranges and single ids', '1-3,5,9-10', [1, 2, 3, 5, 9, 10]],
    ['nothing prepared', '', []],
    ['parts that are not ids are skipped', '2,x,4-a, 7 ', [2, 7]],
  ])('reads the prepared ids: %s', (_name, text, ids) => {
    expect([...parseIdRanges(text)]).toEqual(ids);
  });

  it('never counts an id the catalogue does not list as prepared; the series key has none', () => {
    const listed = new Set(getBookIndex('shi-yong-can-ju-3').groups.flatMap((g) => g.itemIds));
    expect([...filledItemIds('shi-yong-can-ju-3')].every((id) => listed.has(id))).toBe(true);
    expect(filledItemIds('qtb').size).toBe(0);
  });

  it('lists the series by volume, each row keyed and titled by its own volume', () => {
    const textFor = overlays({
      'qtb:2': { 'item.3.title': 'Volume two, game three' },
      'qtb:3': { 'chapter.3.handicap': 'Red gives up the left horse' },
      qtb: { 'chapter.2.title': 'Volume 2 (series overlay)' },
    });
    const groups = buildCatalogGroups('qtb', { textFor, locale: 'en', t });
    expect(groups.map((g) => [g.key, g.rows[0].bookKey, g.itemCount])).toEqual([
      ['1', 'qtb:1', 20],
      ['2', 'qtb:2', 13],
      ['3', 'qtb:3', 10],
      ['4', 'qtb:4', 8],
      ['5-6', 'qtb:5-6', 119],
    ]);
    // ids repeat across volumes; the keys of the rows do not
    const keys = listedRecordKeys(groups);
    expect(keys).toHaveLength(170);
    expect(new Set(keys).size).toBe(170);
    expect(groups[1].rows[2].title).toBe('Volume two, game three');
    expect(groups[0].rows[2].title).toBe(getBookIndex('qtb:1').items.find((i) => i.id === 3)!.title);
    expect(groups[1].title).toBe('Volume 2 (series overlay)');
    expect(groups[2].handicap).toBe('Red gives up the left horse');
    expect(groups[3].handicap).toBe(getBookIndex('qtb:4').groups[0].handicap);
    expect(groups[4].label).toEqual({ kind: 'volumeRange', start: 5, end: 6 });
    // no index within the volume: the position counts from 1
    expect(groups[4].rows.slice(0, 3).map((r) => r.displayIndex)).toEqual([1, 2, 3]);
  });

  it('titles games without a title by unit and number, and in Chinese by their Chinese title', () => {
    const index: BookIndex = {
      title: 'Sách',
      totalItems: 3,
      items: [
        { id: 1, indexInGroup: 1, title: '' },
        { id: 2, indexInGroup: 2, title: 'Thế hai', titleZh: '第2局 双车错' },
        { id: 3, indexInGroup: 3, title: 'Thế ba', subtitle: 'phụ đề' },
      ],
      groups: [{ key: '1', label: { kind: 'chapter', n: 1 }, title: 'Chương', itemIds: [1, 2, 3] }],
    };
    const [en1] = buildCatalogGroups('jian-yi-sheng-shi', { textFor: NO_OVERLAY, locale: 'en', t }, index);
    expect(en1.rows.map((r) => r.title)).toEqual(['Problem 1', 'Thế hai', 'Thế ba']);
    expect(en1.rows[2].subtitle).toBe('phụ đề');
    const [zh] = buildCatalogGroups('jian-yi-sheng-shi', { textFor: NO_OVERLAY, locale: 'zh', t }, index);
    expect(zh.rows[1].title).toBe('双车错');
  });

  const sectioned = (codes: Array<[string, string | undefined]>): BookIndex => ({
    title: 'B',
    totalItems: codes.length,
    items: codes.map((_, i) => ({ id: i + 1, title: `g${i + 1}` })),
    groups: codes.map(([section, sectionTitle], i) => ({
      key: String(i + 1),
      label: { kind: 'chapter', n: i + 1 },
      title: `c${i + 1}`,
      section,
      sectionTitle,
      itemIds: [i + 1],
    })),
  });

  it.each([
    ['four codes, one holding two chapters', [['1', 'Một'], ['2', 'Hai'], ['2', 'Hai'], ['3', 'Ba'], ['Z', undefined]], ['Một', 'Hai', 'Ba', 'Part Z']],
    ['every code one chapter', [['1', 'Một'], ['2', 'Hai']], null],
    ['one code for all', [['A', 'A'], ['A', 'A'], ['A', 'A']], null],
  ] as const)('section tabs: %s', (_name, codes, titles) => {
    const index = sectioned(codes as unknown as Array<[string, string | undefined]>);
    const groups = buildCatalogGroups('vkr', { textFor: NO_OVERLAY, locale: 'vi', t }, index);
    const tabs = catalogSectionTabs('vkr', groups, index, { textFor: NO_OVERLAY, t });
    expect(tabs?.map((tab) => tab.title) ?? null).toEqual(titles);
  });

  it('shows the tabs of a real sectioned book with the overlay titles, and none for a book of chapters', () => {
    const key = 'sat-pha:sha-zhao-da-quan';
    const index = getBookIndex(key);
    const textFor = overlays({ [key]: { 'section.马.title': 'Horse' } });
    const groups = buildCatalogGroups(key, { textFor, locale: 'en', t }, index);
    const tabs = catalogSectionTabs(key, groups, index, { textFor, t })!;
    expect(tabs.map((tab) => [tab.code, tab.groups.length])).toEqual([
      ['马', 7],
      ['炮', 5],
      ['车', 10],
      ['综合', 6],
    ]);
    expect(tabs[0].title).toBe('Horse');
    expect(tabs[1].title).toBe(index.groups.find((g) => g.section === '炮')!.sectionTitle);
    // the last visit picks its tab
    const visit = { itemBookKey: key, itemId: tabs[2].groups[1].rows[0].itemId };
    expect(tabOfVisit(tabs, visit)).toBe(2);
    expect(tabOfVisit(tabs, { itemBookKey: 'vkr', itemId: 1 })).toBe(0);
    expect(tabOfVisit(tabs, null)).toBe(0);
    const vkr = buildCatalogGroups('vkr', { textFor: NO_OVERLAY, locale: 'vi', t });
    expect(catalogSectionTabs('vkr', vkr, getBookIndex('vkr'), { textFor: NO_OVERLAY, t })).toBeNull();
  });

  it('finds and marks the visited row by its own book, not by its id alone', () => {
    const groups = buildCatalogGroups('qtb', { textFor: NO_OVERLAY, locale: 'vi', t });
    const visit: CatalogVisit = { itemBookKey: 'qtb:2', itemId: 3 };
    expect(locateVisit(groups, visit)).toEqual({ groupIndex: 1, rowIndex: 2 });
    const marked = groups.flatMap((g) => g.rows).filter((r) => isVisitedRow(r, visit));
    expect(marked.map(catalogRowKey)).toEqual(['qtb:2:3']);
    expect(locateVisit(groups, { itemBookKey: 'qtb', itemId: 3 })).toBeNull();
    expect(locateVisit(groups, null)).toBeNull();
  });

  it('lists a single group directly and several as headers with the open ones rows', () => {
    const single = buildCatalogGroups('lie-pao-zong-heng-tan', { textFor: NO_OVERLAY, locale: 'vi', t });
    expect(single).toHaveLength(1);
    const flat = flattenCatalogList(single, new Set());
    expect(flat.every((e) => e.kind === 'row')).toBe(true);
    expect(flat).toHaveLength(20);

    const vkr = buildCatalogGroups('vkr', { textFor: NO_OVERLAY, locale: 'vi', t });
    expect(flattenCatalogList(vkr, new Set()).map((e) => e.kind)).toEqual(Array(6).fill('header'));
    const open = flattenCatalogList(vkr, new Set(['2']));
    expect(open.map((e) => e.key)).toEqual(['group:1', 'group:2', 'vkr:7', 'vkr:8', 'vkr:9', 'vkr:10', 'vkr:11', 'group:3', 'group:4', 'group:5', 'group:6']);
    expect(open[1]).toMatchObject({ kind: 'header', expanded: true });
  });
});

describe('the drawn window of a long list', () => {
  const even = (count: number, height = 50) => Array<number>(count).fill(height);
  it.each([
    // lines, scrollTop, view height → [start, end]
    ['a list not laid out draws its first batch', even(1098), 0, 0, [0, 16]],
    ['a short list is drawn whole', even(10), 0, 600, [0, 10]],
    // at the top: the view (12 lines) and three screens below it (36) → 48, rounded up to a batch end
    ['at the top: the view and three screens below, in whole batches', even(1098), 0, 600, [0, 52]],
    // 50 screens down: from three screens above the view (line 564) to four below its top (648 → 652)
    ['far down: three screens above the view and three below', even(1098), 30_000, 600, [564, 652]],
    ['at the end: the last lines down to the end of the list', even(1098), 1098 * 50 - 600, 600, [1050, 1098]],
    ['a view of any height keeps seven screens', even(1098), 10_000, 200, [188, 220]],
  ])('%s', (_, heights, scrollTop, view, [start, end]) => {
    expect(listWindow(heights, scrollTop, view)).toEqual({ start, end });
  });

  it('follows the heights of the lines, mixed headers and rows', () => {
    // 22 headers of 80 px, each followed by 50 rows of 60 px
    const heights = Array.from({ length: 22 }, () => [80, ...even(50, 60)]).flat();
    const view = 800;
    for (const scrollTop of [0, 5_000, 31_000, 60_000]) {
      const { start, end } = listWindow(heights, scrollTop, view);
      const top = heights.slice(0, start).reduce((a, b) => a + b, 0);
      const bottom = heights.slice(0, end).reduce((a, b) => a + b, 0);
      expect(top).toBeLessThanOrEqual(Math.max(0, scrollTop - 3 * view));
      expect(top + heights[start]).toBeGreaterThan(scrollTop - 3 * view);
      expect(bottom >= Math.min(scrollTop + 4 * view, heights.reduce((a, b) => a + b, 0))).toBe(true);
      expect(end - start).toBeLessThan(120);
    }
  });

  it.each([
    [0, 16],
    [16, 16],
    [17, 28],
    [28, 28],
    [29, 40],
  ])('%i lines need a batch end of %i', (count, end) => {
    expect(batchEnd(count)).toBe(end);
  });
});

describe('progress marks and counts', () => {
  it('keys records as the viewer does', () => {
    expect(catalogRecordKey('qtb:2', 5)).toBe(progressKey('qtb:2', 5));
  });

  it.each([
    ['no record', undefined, null],
    ['solved, not scheduled', record('solved', 0), 'solved'],
    ['solved, due later', record('solved', NOW + 1), 'solved'],
    ['solved, due now', record('solved', NOW), 'due'],
    ['mastered, overdue', record('mastered', NOW - DAY), 'due'],
    ['mastered, due later', record('mastered', NOW + DAY), 'mastered'],
  ] as const)('status: %s', (_name, rec, status) => {
    expect(progressStatus(rec, NOW)).toBe(status);
  });

  it('counts solved and due over the listed rows only', () => {
    const records: TrainingRecords = {
      'vkr:1': record('solved', NOW + DAY),
      'vkr:2': record('mastered', NOW - 1),
      'vkr:3': record('solved', NOW - DAY),
      'qtb:1:1': record('solved', NOW - DAY), // another book: not listed
    };
    const p = listProgress(['vkr:1', 'vkr:2', 'vkr:3', 'vkr:4'], records, NOW);
    expect(p).toEqual({ total: 4, solved: 3, due: 2 });
    expect(showsListProgress(p)).toBe(true);
    expect(showsListProgress(listProgress(['vkr:4'], records, NOW))).toBe(false);
    expect(dueProblems(records, NOW)).toHaveLength(3);
  });

  it.each([
    [0, null],
    [-1, null],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [150, '99+'],
  ])('review badge for %i due problems: %s', (count, text) => {
    expect(reviewBadgeText(count)).toBe(text);
  });

  it('reads "99+" with 150 problems due', () => {
    const records: TrainingRecords = Object.fromEntries(Array.from({ length: 150 }, (_, i) => [`vkr:${i}`, record('solved', NOW - i)]));
    expect(reviewBadgeText(dueProblems(records, NOW).length)).toBe('99+');
  });
});

describe('continue reading', () => {
  const base: ContinueReadingInput = {
    visit: { itemBookKey: 'vkr', itemId: 8 },
    visitsReady: true,
    locale: 'vi',
    overlayReady: false,
    text: (_key, fallback) => fallback,
    t,
    records: {},
    recordsReady: true,
  };

  it('names the item, its book and chapter, and the solved count once anything is solved', () => {
    const row = continueReadingRow(base)!;
    const index = getBookIndex('vkr');
    expect(row.href).toBe('/book/vkr/8');
    expect(row.accentKey).toBe('vkr');
    expect(row.title).toBe(index.items.find((i) => i.id === 8)!.title);
    expect(row.description).toBe(`${index.title} · ${index.groups[1].title}`);
    expect(row.meta).toBeUndefined();
    const solved = continueReadingRow({ ...base, records: { 'vkr:1': record('solved', 0), 'vkr:2': record('mastered', 0), 'qtb:1:1': record('solved', 0) } })!;
    expect(solved.meta).toBe('Solved 2/31');
    expect(continueReadingRow({ ...base, records: { 'vkr:1': record('solved', 0) }, recordsReady: false })!.meta).toBeUndefined();
  });

  it.each([
    ['before the visits are read back', { visitsReady: false }],
    ['without a visit', { visit: null }],
    ['for an item the catalogue does not list', { visit: { itemBookKey: 'jian-yi-sheng-shi', itemId: 53 } }],
    ['for the series key', { visit: { itemBookKey: 'qtb', itemId: 1 } }],
    ['in English before the overlay is in', { locale: 'en' }],
  ] as const)('is absent %s', (_name, change) => {
    expect(continueReadingRow({ ...base, ...(change as Partial<ContinueReadingInput>) })).toBeNull();
  });

  it('takes the translated texts, and leaves out a chapter that bears the book title', () => {
    const text = (key: string, fallback: string) => ({ 'item.3.title': 'Three', 'book.title': 'Deep Cannon' } as Record<string, string>)[key] ?? fallback;
    const row = continueReadingRow({ ...base, visit: { itemBookKey: 'lie-pao-zong-heng-tan', itemId: 3 }, locale: 'en', overlayReady: true, text })!;
    expect(row).toMatchObject({ title: 'Three', description: 'Deep Cannon', accentKey: bookAccent('lie-pao-zong-heng-tan') });
    expect(continueReadingRow({ ...base, visit: { itemBookKey: 'qtb:2', itemId: 1 } })!.accentKey).toBe('qtb');
  });
});

describe('library lists', () => {
  it('gives every section its entries and count lines', () => {
    const sections = getLibrarySections();
    expect(sections.map((s) => sectionEntries(s).length)).toEqual([3, 5, 2, 6, 4]);
    const coPho = sectionEntries(sections[4]);
    expect(coPho.map((e) => entryMeta(e, t))).toEqual(['31 games · 6 chapters', '5 volumes', '105 items', '1098 items · 22 chapters']);
  });
});

describe('retries and the guide pager', () => {
  afterEach(() => vi.useRealTimers());

  it('retries every 150 ms and gives up after the last attempt', () => {
    vi.useFakeTimers();
    const attempt = vi.fn(() => false);
    retryBounded(attempt, { delayMs: 150, maxAttempts: 10 });
    expect(attempt).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(149);
    expect(attempt).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(attempt).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(60_000);
    expect(attempt).toHaveBeenCalledTimes(10);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('stops on success and when cancelled', () => {
    vi.useFakeTimers();
    let tries = 0;
    retryBounded(() => ++tries === 3);
    vi.advanceTimersByTime(10_000);
    expect(tries).toBe(3);
    const attempt = vi.fn(() => false);
    const cancel = retryBounded(attempt);
    cancel();
    vi.advanceTimersByTime(10_000);
    expect(attempt).toHaveBeenCalledTimes(1);
  });

  it.each([
    [0, 0, 0],
    [390, 2, 0], // slide 0 still 61 % in view
    [410, 2, 2], // 59 % and 41 %: the previous stays
    [600, 0, 1], // 60 % of slide 1 in view
    [1000, 0, 1],
    [4990, 1, 5],
    [500, 3, 3], // halfway: neither is 60 % in view
  ])('pager at %i px (previously %i) shows slide %i', (scrollLeft, previous, slide) => {
    expect(pagerSlideAt(scrollLeft, 1000, 6, previous)).toBe(slide);
  });
});
