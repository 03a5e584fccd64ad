// Every book of the catalogue against the inventory it must have: shape, unit, item count (and missing
// ids), groups, library section and content versions; then the library file and the series file.
import { describe, expect, it } from 'vitest';
import { BOOK_KEYS, availableItemIds, getBookIndex, getLibrary, getLibraryEntry, itemUnit } from './index';
import { rawBookFile, rawSeriesFile } from './catalogData';

type Row = [key: string, shape: 'A' | 'B' | 'C', unit: 'cuc' | 'bai', items: number, groups: number, section: string,
  versions: [number, number | null, number | null], missing?: number[], lastId?: number];

// prettier-ignore
const INVENTORY: Row[] = [
  ['vkr', 'A', 'cuc', 31, 6, 'co-pho', [3, 3, null]],
  ['qtb:1', 'B', 'cuc', 20, 1, 'co-pho', [3, 5, null]],
  ['qtb:2', 'B', 'cuc', 13, 1, 'co-pho', [3, 3, null]],
  ['qtb:3', 'B', 'cuc', 10, 1, 'co-pho', [3, 3, null]],
  ['qtb:4', 'B', 'cuc', 8, 1, 'co-pho', [2, 3, null]],
  ['qtb:5-6', 'B', 'cuc', 119, 1, 'co-pho', [3, 3, null]],
  ['sat-pha:lien-tuong-sat', 'C', 'bai', 883, 10, 'sat-pha', [1, null, null]],
  ['sat-pha:qi-zi-gong-sha', 'C', 'bai', 81, 7, 'sat-pha', [6, 3, null]],
  ['sat-pha:sha-zhao-da-quan', 'C', 'bai', 1348, 28, 'sat-pha', [4, 5, null]],
  ['bai-ju-xiang-qi-pu', 'C', 'bai', 105, 1, 'co-pho', [1, null, null]],
  ['bu-ju-ding-shi', 'C', 'bai', 196, 70, 'khai-cuoc', [1, null, null]],
  ['bu-ju-pian-zhao', 'C', 'bai', 97, 2, 'khai-cuoc', [1, null, null]],
  ['bu-ju-xian-jing', 'C', 'bai', 100, 2, 'khai-cuoc', [1, null, null]],
  ['bu-ju-yi-xing', 'C', 'bai', 100, 2, 'khai-cuoc', [1, null, null]],
  ['fan-gong-ma-zhuan-ji', 'C', 'bai', 53, 12, 'khai-cuoc', [8, 4, 21]],
  ['jian-yi-sheng-shi', 'C', 'bai', 114, 2, 'tan-cuoc', [2, null, null], [53], 115],
  ['jing-qiao-shi-yong-100', 'C', 'bai', 100, 10, 'tan-cuoc', [1, null, null]],
  ['lie-pao-zong-heng-tan', 'C', 'bai', 20, 1, 'khai-cuoc', [3, 5, null]],
  ['lie-shou-pao-bu-ju', 'C', 'bai', 73, 1, 'khai-cuoc', [2, 3, null]],
  ['ma-pao-zheng-xiong', 'C', 'bai', 28, 1, 'khai-cuoc', [3, 3, null]],
  ['shi-qing-ya-qu', 'C', 'bai', 1098, 22, 'co-pho', [1, null, null]],
  ['shi-yong-can-ju-1', 'C', 'bai', 300, 10, 'tan-cuoc', [3, 3, null]],
  ['shi-yong-can-ju-2', 'C', 'bai', 300, 10, 'tan-cuoc', [3, 3, null]],
  ['shi-yong-can-ju-3', 'C', 'bai', 540, 27, 'tan-cuoc', [3, null, null], [249], 541],
  ['wu-guan-jun-zhong-ju', 'C', 'bai', 100, 5, 'trung-cuoc', [5, 8, 6]],
  ['xian-dai-shun-pao-xin-bian', 'C', 'bai', 111, 1, 'khai-cuoc', [3, 3, null]],
  ['xiang-qi-bing-fa-dan-ti-ma', 'C', 'bai', 19, 2, 'khai-cuoc', [3, 3, 6]],
  ['xiang-qi-bing-fa-fan-gong-ma', 'C', 'bai', 18, 2, 'khai-cuoc', [3, 3, 6]],
  ['xiang-qi-bing-fa-lie-pao', 'C', 'bai', 15, 1, 'khai-cuoc', [3, 3, 6]],
  ['xiang-qi-bing-fa-ping-feng-ma', 'C', 'bai', 87, 10, 'khai-cuoc', [3, 3, 6]],
  ['xiang-qi-bing-fa-shun-pao', 'C', 'bai', 30, 2, 'khai-cuoc', [4, 4, 7]],
  ['zhong-ju-miao-shou-300', 'C', 'bai', 299, 17, 'trung-cuoc', [6, 9, 5]],
];

const SHAPE_KEYS = {
  A: ['chapters', 'cuc', 'totalCuc', 'dataVersion'],
  B: ['volumeTitle', 'description', 'cuc', 'dataVersion'],
  C: ['book', 'bookZh', 'description', 'totalBai', 'chapters', 'bai', 'dataVersion'],
};

describe('book inventory', () => {
  it('lists the 32 books in order', () => {
    expect(BOOK_KEYS).toEqual(INVENTORY.map((r) => r[0]));
  });

  it.each(INVENTORY)('%s', (key, shape, unit, items, groups, section, [data, comment, tts], missing = [], lastId = items) => {
    const raw = rawBookFile(key) as Record<string, unknown>;
    for (const field of SHAPE_KEYS[shape]) expect(raw, field).toHaveProperty(field);
    const index = getBookIndex(key);
    expect(itemUnit(key)).toBe(unit);
    expect(index.totalItems).toBe(items);
    expect(index.items).toHaveLength(items);
    expect(index.groups).toHaveLength(groups);
    // Ids run from 1 to the last id with only the listed gaps, each in exactly one group.
    const expected = Array.from({ length: lastId }, (_, i) => i + 1).filter((id) => !missing.includes(id));
    expect([...index.items.map((i) => i.id)].sort((a, b) => a - b)).toEqual(expected);
    const listed = index.groups.flatMap((g) => g.itemIds);
    expect([...listed].sort((a, b) => a - b)).toEqual(expected);
    expect(availableItemIds(key).size).toBe(items);
    expect([index.dataVersion, index.commentVersion ?? null, index.ttsVersion ?? null]).toEqual([data, comment, tts]);
    expect(index.title.trim()).not.toBe('');
    for (const item of index.items) expect(item.title.trim(), `${key} ${item.id}`).not.toBe('');
    const entry = getLibraryEntry(key.startsWith('qtb:') ? 'series:qtb' : key);
    expect(entry?.section).toBe(section);
    if (shape === 'C') {
      expect(entry?.totalItems).toBe(items);
      expect(entry?.chapterCount).toBe(groups);
    }
  });

  it('has a handicap on volumes 3 and 4 only, and index numbers on volumes 1 to 4 only', () => {
    const volumes = ['qtb:1', 'qtb:2', 'qtb:3', 'qtb:4', 'qtb:5-6'].map((k) => getBookIndex(k).groups[0]);
    expect(volumes.map((g) => g.handicap !== undefined)).toEqual([false, false, true, true, false]);
    expect(getBookIndex('qtb:5-6').items.every((i) => i.indexInGroup === undefined)).toBe(true);
    expect(getBookIndex('qtb:2').items.every((i) => i.indexInGroup === i.id)).toBe(true);
  });

  it('keeps the series stats and lists the five volumes as one catalogue', () => {
    expect(rawSeriesFile.stats).toEqual({ totalCuc: 170, openingCuc: 51, endgameCuc: 119 });
    const series = getBookIndex('qtb');
    expect(series.items).toHaveLength(170);
    expect(series.groups.map((g) => g.bookKey)).toEqual(['qtb:1', 'qtb:2', 'qtb:3', 'qtb:4', 'qtb:5-6']);
    expect(series.groups.map((g) => g.label)).toEqual([
      { kind: 'volume', n: 1 },
      { kind: 'volume', n: 2 },
      { kind: 'volume', n: 3 },
      { kind: 'volume', n: 4 },
      { kind: 'volumeRange', start: 5, end: 6 },
    ]);
    expect(series.dataVersion).toBeUndefined();
  });

  it('carries the historical names of the classical books', () => {
    expect(getBookIndex('qtb').titleZh).toBe('橘中秘');
    expect(getBookIndex('shi-qing-ya-qu').titleZh).toBe('适情雅趣');
    expect(getBookIndex('shi-qing-ya-qu').items.find((i) => i.id === 1)?.titleZh).toMatch(/^第001局 \S+$/);
    expect(getBookIndex('qtb:1').items[0].title).toBe('Thuận pháo hoành xe phá trực xe khí mã');
  });
});

describe('library file', () => {
  const library = getLibrary();
  const SECTIONS: Array<[string, string, string, string[]]> = [
    ['sat-pha', 'Sát pháp', '杀法', ['sat-pha:lien-tuong-sat', 'sat-pha:sha-zhao-da-quan', 'sat-pha:qi-zi-gong-sha']],
    ['tan-cuoc', 'Tàn cuộc', '残局', ['jian-yi-sheng-shi', 'jing-qiao-shi-yong-100', 'shi-yong-can-ju-1', 'shi-yong-can-ju-2', 'shi-yong-can-ju-3']],
    ['trung-cuoc', 'Trung cuộc', '中局', ['zhong-ju-miao-shou-300', 'wu-guan-jun-zhong-ju']],
    ['khai-cuoc', 'Khai cuộc', '开局', ['xiang-qi-bing-fa-shun-pao', 'xiang-qi-bing-fa-ping-feng-ma', 'xiang-qi-bing-fa-lie-pao',
      'xiang-qi-bing-fa-fan-gong-ma', 'xiang-qi-bing-fa-dan-ti-ma', 'fan-gong-ma-zhuan-ji']],
    ['co-pho', 'Cổ phổ', '古谱', ['vkr', 'series:qtb', 'bai-ju-xiang-qi-pu', 'shi-qing-ya-qu']],
  ];

  it('has version 1, 28 entries and the five sections in order', () => {
    expect(library.version).toBe(1);
    expect(library.entries).toHaveLength(28);
    expect(library.sections.map((s) => [s.id, s.title, s.titleZh, s.entryKeys])).toEqual(SECTIONS);
  });

  it('gives the eight unlisted opening books an entry in no section list', () => {
    const listed = new Set(library.sections.flatMap((s) => s.entryKeys));
    const unlisted = library.entries.filter((e) => !listed.has(e.key));
    expect(unlisted.map((e) => e.key).sort()).toEqual([
      'bu-ju-ding-shi', 'bu-ju-pian-zhao', 'bu-ju-xian-jing', 'bu-ju-yi-xing',
      'lie-pao-zong-heng-tan', 'lie-shou-pao-bu-ju', 'ma-pao-zheng-xiong', 'xian-dai-shun-pao-xin-bian',
    ]);
    expect(unlisted.every((e) => e.section === 'khai-cuoc')).toBe(true);
  });

  it('names every entry with a known accent and unit', () => {
    for (const e of library.entries) {
      expect(['vkr', 'qtb', 'sha', 'qzg']).toContain(e.accentKey);
      expect(e.itemUnit).toBe(e.key === 'vkr' || e.key === 'series:qtb' ? 'cuc' : 'bai');
      expect(e.kind).toBe(e.key === 'series:qtb' ? 'series' : 'book');
    }
    expect(getLibraryEntry('series:qtb')?.seriesKey).toBe('qtb');
  });
});
