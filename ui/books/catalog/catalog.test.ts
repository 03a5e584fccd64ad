import { beforeEach, describe, expect, it, vi } from 'vitest';
import { encryptDataPayload, resetDataCachesForTests } from '../cdn';
import {
  adjacentItems,
  availableItemIds,
  availableItemOrder,
  availableItemOrderInGroup,
  bookGuideHref,
  bookGuideI18nKey,
  bookKeyFromPath,
  bookKeysForSeries,
  bookPathSegment,
  buildQtbSeriesIndex,
  catalogBookKeyFromPath,
  findCatalogItemLocation,
  getBookGuide,
  getBookIndex,
  getCachedItem,
  getLibraryEntry,
  hasBookGuide,
  hasItem,
  isBookKey,
  isKhaiCuocBook,
  itemDisplayChapter,
  itemDisplayFallback,
  itemDisplayTitle,
  itemHref,
  itemPlayHref,
  libraryEntryHref,
  listHref,
  loadItem,
  parseQtbVolume,
  parseSatPhapBook,
  parseVkrIndex,
  resolveItemLocation,
  seriesHref,
  seriesKeyOf,
  supportsCommentTts,
  useCatalogVisitStore,
} from './index';

const cdn = vi.hoisted(() => ({ fetch: vi.fn<(url: string) => Promise<Uint8Array>>() }));
vi.mock('../cdn/cdnClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../cdn/cdnClient')>()),
  fetchCdnBytes: (url: string) => cdn.fetch(url),
}));
vi.mock('../../shell/remote/remoteConfig', () => ({ fetchDataCdnBaseUrl: async () => 'https://localhost:8443/data' }));

beforeEach(() => {
  resetDataCachesForTests();
  cdn.fetch.mockReset();
});

describe('book keys and routes', () => {
  it.each([
    ['qtb-1', 'qtb:1'],
    ['qtb-5-6', 'qtb:5-6'],
    ['qtb-01', 'qtb:1'],
    ['qtb-7', null],
    ['qtb-abc', null],
    ['qtb-', null],
    ['qtb', null],
    ['sat-pha-lien-tuong-sat', 'sat-pha:lien-tuong-sat'],
    ['sat-pha-xyz', null],
    ['bu-ju-ding-shi', 'bu-ju-ding-shi'],
    ['vkr', 'vkr'],
    ['sat-pha:lien-tuong-sat', 'sat-pha:lien-tuong-sat'],
    ['', null],
    ['../vkr', null],
    ['constructor', null],
  ])('bookKeyFromPath(%j) is %j', (segment, key) => {
    expect(bookKeyFromPath(segment)).toBe(key);
  });

  it('accepts the series list only in the catalogue variant', () => {
    expect(catalogBookKeyFromPath('qtb')).toBe('qtb');
    expect(catalogBookKeyFromPath('qtb-2')).toBe('qtb:2');
    expect(isBookKey('qtb')).toBe(true);
    expect(isBookKey('qtb:7')).toBe(false);
  });

  it('builds the routes', () => {
    expect(bookPathSegment('qtb:5-6')).toBe('qtb-5-6');
    expect(listHref('sat-pha:qi-zi-gong-sha')).toBe('/book/sat-pha-qi-zi-gong-sha');
    expect(itemHref('qtb:1', 3, false)).toBe('/book/qtb-1/3');
    expect(itemHref('vkr', 12, true)).toBe('/book/vkr/12/solve');
    expect(itemPlayHref('qtb:5-6', 4)).toBe('/play?book=qtb-5-6&id=4');
    // the title is encoded, and the route's segment reads back to the key
    const href = new URL(itemPlayHref('sat-pha:lien-tuong-sat', 7, 'Bài 7 & 8'), 'brenquist://app');
    expect([href.pathname, href.searchParams.get('title'), href.searchParams.get('id')]).toEqual(['/play', 'Bài 7 & 8', '7']);
    expect(bookKeyFromPath(href.searchParams.get('book')!)).toBe('sat-pha:lien-tuong-sat');
    expect(itemPlayHref('vkr', 1, '')).toBe('/play?book=vkr&id=1');
    expect([seriesHref('qtb'), seriesHref('vkr'), seriesHref('sat-pha')]).toEqual(['/book/qtb', '/book/vkr', '/']);
    expect(bookGuideHref('sat-pha:lien-tuong-sat')).toBe('/book/sat-pha-lien-tuong-sat/guide');
    expect(bookGuideHref('vkr')).toBeNull();
    expect(libraryEntryHref(getLibraryEntry('series:qtb')!)).toBe('/book/qtb');
    expect(libraryEntryHref(getLibraryEntry('jian-yi-sheng-shi')!)).toBe('/book/jian-yi-sheng-shi');
  });

  it('every route segment of a book leads back to it', () => {
    for (const key of [...bookKeysForSeries('qtb'), ...bookKeysForSeries('sat-pha'), 'vkr', 'shi-qing-ya-qu']) {
      expect(bookKeyFromPath(bookPathSegment(key))).toBe(key);
    }
  });

  it('places the books in their series', () => {
    expect(seriesKeyOf('zhong-ju-miao-shou-300')).toBe('sat-pha');
    expect(seriesKeyOf('qtb:5-6')).toBe('qtb');
    expect(seriesKeyOf('vkr')).toBe('vkr');
    expect(bookKeysForSeries('vkr')).toEqual(['vkr']);
    expect(bookKeysForSeries('qtb')).toEqual(['qtb:1', 'qtb:2', 'qtb:3', 'qtb:4', 'qtb:5-6']);
    expect(bookKeysForSeries('sat-pha')).toEqual(['sat-pha:lien-tuong-sat', 'sat-pha:qi-zi-gong-sha', 'sat-pha:sha-zhao-da-quan']);
  });
});

describe('normalisation', () => {
  it('reads shape A with its notation legend', () => {
    const index = parseVkrIndex({
      chapters: [{ chapter: 1, title: 'Thuận pháo', subtitle: 'Cùng cánh', cuc: [2, 1] }],
      cuc: [
        { id: 1, cucInChapter: 2, title: 'A' },
        { id: 2, cucInChapter: 1, title: 'B' },
      ],
      totalCuc: 2,
      dataVersion: 3,
      commentVersion: 0,
    });
    expect(index).toMatchObject({ title: 'Tolvaren', totalItems: 2, dataVersion: 3, commentVersion: 0 });
    expect(index.ttsVersion).toBeUndefined();
    expect(index.groups).toEqual([
      { key: '1', label: { kind: 'chapter', n: 1 }, title: 'Thuận pháo', subtitle: 'Cùng cánh', itemIds: [2, 1] },
    ]);
    expect(index.items[0]).toEqual({ id: 1, indexInGroup: 2, title: 'A' });
    expect(index.notation?.pieces.Tg).toBe('Tướng');
    expect(index.notation?.flags.captureAdvisor).toBe('(S) Ăn Sĩ');
  });

  it.each([
    [1, { kind: 'volume', n: 1 }],
    ['4', { kind: 'volume', n: 4 }],
    ['5-6', { kind: 'volumeRange', start: 5, end: 6 }],
  ])('reads shape B with designator %j', (designator, label) => {
    const index = parseQtbVolume(
      { volumeTitle: 'Quyển', description: 'Mô tả', handicap: 'Chấp mã', cuc: [{ id: 1, title: 'X', cucInVolume: 1 }, { id: 2, title: 'Y' }], dataVersion: 2, commentVersion: 3 },
      designator,
    );
    expect(index.groups).toEqual([
      { key: String(designator), label, title: 'Quyển', description: 'Mô tả', handicap: 'Chấp mã', itemIds: [1, 2] },
    ]);
    expect(index.items).toEqual([{ id: 1, indexInGroup: 1, title: 'X' }, { id: 2, title: 'Y' }]);
    expect(index.totalItems).toBe(2);
  });

  it.each([
    ['Sát cục (bản mới)', 'Sát cục'],
    ['Sát cục  (1570) ', 'Sát cục'],
    ['Sát cục (a) b', 'Sát cục (a) b'],
    ['Không ghi chú', 'Không ghi chú'],
  ])('reads shape C: the title %j becomes %j', (book, title) => {
    const index = parseSatPhapBook({
      book,
      bookZh: '杀局',
      totalBai: 2,
      chapters: [{ chapter: 1, title: 'Một', section: 'A', sectionTitle: 'Phần A', categoryZh: '一', bai: [1, 2] }],
      bai: [
        { id: 1, title: 'T1', titleZh: '第1局 马后炮', baiInChapter: 5 },
        { id: 2, title: 'T2' },
      ],
      dataVersion: 1,
    });
    expect(index.title).toBe(title);
    expect(index.items).toEqual([
      { id: 1, indexInGroup: 5, title: 'T1', titleZh: '第1局 马后炮' },
      { id: 2, indexInGroup: 2, title: 'T2' },
    ]);
    expect(index.groups[0]).toEqual({ key: '1', label: { kind: 'chapter', n: 1 }, title: 'Một', section: 'A', sectionTitle: 'Phần A', itemIds: [1, 2] });
  });

  it('gives no items for a shape C file without an item list', () => {
    expect(parseSatPhapBook({ book: 'B', totalBai: 0, chapters: [] }).items).toEqual([]);
  });

  it('joins volumes into a series listing without versions', () => {
    const volume = parseQtbVolume({ volumeTitle: 'V', cuc: [{ id: 1, title: 'X' }], dataVersion: 1 }, 1);
    const series = buildQtbSeriesIndex({ description: 'S', stats: { totalCuc: 2, openingCuc: 1, endgameCuc: 1 } }, [
      { bookKey: 'qtb:1', index: volume },
      { bookKey: 'qtb:2', index: volume },
    ]);
    expect(series.totalItems).toBe(2);
    expect(series.items.map((i) => i.id)).toEqual([1, 1]);
    expect(series.groups.map((g) => g.bookKey)).toEqual(['qtb:1', 'qtb:2']);
    expect(series.dataVersion).toBeUndefined();
  });
});

describe('queries', () => {
  it('follows the chapter lists in jian-yi-sheng-shi, where 53 does not exist', () => {
    const key = 'jian-yi-sheng-shi';
    expect(adjacentItems(key, 52)).toEqual({ prevId: 48, nextId: 54 });
    expect(hasItem(key, 53)).toBe(false);
    expect(availableItemOrder(key)).not.toContain(53);
    expect(availableItemOrderInGroup(key, 50)).toEqual([49, 50, 51, ...Array.from({ length: 35 }, (_, i) => 81 + i)]);
  });

  it('ends the reading order with null neighbours, and gives both null outside it', () => {
    const order = availableItemOrder('vkr');
    expect(adjacentItems('vkr', order[0]).prevId).toBeNull();
    expect(adjacentItems('vkr', order.at(-1)!).nextId).toBeNull();
    expect(adjacentItems('vkr', 99)).toEqual({ prevId: null, nextId: null });
    expect(adjacentItems('nope', 1)).toEqual({ prevId: null, nextId: null });
  });

  it('lists the series but makes none of its items available', () => {
    expect(getBookIndex('qtb').items).toHaveLength(170);
    expect(availableItemIds('qtb').size).toBe(0);
    expect(availableItemOrder('qtb')).toEqual([]);
    expect(availableItemIds('unknown').size).toBe(0);
    expect(() => getBookIndex('unknown')).toThrow('Unknown book: unknown');
  });

  it('resolves where a game sits', () => {
    const vkr = resolveItemLocation('vkr', 7);
    expect(vkr).toMatchObject({ bookKey: 'vkr', itemId: 7, bookTitle: 'Tolvaren', seriesTitle: 'Tolvaren', chapterTitle: 'Liệt pháo' });
    const lie = resolveItemLocation('lie-pao-zong-heng-tan', 3);
    expect(lie?.chapterTitle).toBeUndefined();
    expect(lie?.seriesTitle).toBe('Sát pháp');
    expect(resolveItemLocation('qtb:2', 1)?.seriesTitle).toBe('Quất Trung Bí');
    expect(resolveItemLocation('jian-yi-sheng-shi', 53)).toBeNull();
    expect(itemDisplayChapter('vkr', 7)).toEqual({ groupKey: '2', title: 'Liệt pháo' });
    expect(itemDisplayChapter('lie-pao-zong-heng-tan', 3)).toBeNull();
    expect(itemDisplayTitle('vkr', 7)).toBe(getBookIndex('vkr').items[6].title);
    expect(itemDisplayTitle('vkr', 70)).toBeNull();
  });

  it('falls back to the id for the index of volume 5-6 games', () => {
    expect(itemDisplayFallback('qtb:5-6', 42)).toEqual({ unitKey: 'cuc', index: 42 });
    expect(itemDisplayFallback('vkr', 7)).toEqual({ unitKey: 'cuc', index: 1 });
    expect(itemDisplayFallback('jian-yi-sheng-shi', 52)).toEqual({ unitKey: 'bai', index: 49 });
  });

  it('tells the opening books and the books with spoken comments', () => {
    const spoken = [...new Set(getBookIndexKeys())].filter(supportsCommentTts);
    expect(spoken).toHaveLength(16);
    expect(isKhaiCuocBook('bu-ju-ding-shi')).toBe(true);
    expect(isKhaiCuocBook('zhong-ju-miao-shou-300')).toBe(false);
    expect(supportsCommentTts('zhong-ju-miao-shou-300')).toBe(true);
  });
});

function getBookIndexKeys(): string[] {
  return ['vkr', ...bookKeysForSeries('qtb'), ...bookKeysForSeries('sat-pha'), ...libraryBookKeys()];
}
function libraryBookKeys(): string[] {
  return ['bai-ju-xiang-qi-pu', 'bu-ju-ding-shi', 'bu-ju-pian-zhao', 'bu-ju-xian-jing', 'bu-ju-yi-xing', 'fan-gong-ma-zhuan-ji',
    'jian-yi-sheng-shi', 'jing-qiao-shi-yong-100', 'lie-pao-zong-heng-tan', 'lie-shou-pao-bu-ju', 'ma-pao-zheng-xiong',
    'shi-qing-ya-qu', 'shi-yong-can-ju-1', 'shi-yong-can-ju-2', 'shi-yong-can-ju-3', 'wu-guan-jun-zhong-ju',
    'xian-dai-shun-pao-xin-bian', 'xiang-qi-bing-fa-dan-ti-ma', 'xiang-qi-bing-fa-fan-gong-ma', 'xiang-qi-bing-fa-lie-pao',
    'xiang-qi-bing-fa-ping-feng-ma', 'xiang-qi-bing-fa-shun-pao', 'zhong-ju-miao-shou-300'];
}

const RECORD = { id: 7, title: 'Liệt pháo', mainline: { moves: [] } };

describe('loading games', () => {
  it('downloads a listed game from its versioned path and caches it', async () => {
    cdn.fetch.mockResolvedValueOnce(encryptDataPayload(JSON.stringify(RECORD)));
    expect(getCachedItem('vkr', 7)).toBeNull();
    const item = await loadItem('vkr', 7);
    expect(item?.id).toBe(7);
    expect(cdn.fetch.mock.calls).toEqual([['https://localhost:8443/data/tolvaren/cuc-07.enc?v=3']]);
    expect(getCachedItem('vkr', 7)).toBe(item);
    expect(await loadItem('vkr', 7)).toBe(item);
    expect(cdn.fetch).toHaveBeenCalledTimes(1);
  });

  it('never requests a game the catalogue does not list', async () => {
    expect(await loadItem('jian-yi-sheng-shi', 53)).toBeNull();
    expect(await loadItem('qtb', 1)).toBeNull();
    expect(await loadItem('unknown', 1)).toBeNull();
    expect(cdn.fetch).not.toHaveBeenCalled();
  });

  it('answers null for a missing file and passes other failures on', async () => {
    cdn.fetch.mockRejectedValueOnce(new Error('HTTP 404 Not Found; window: HTTP 404'));
    expect(await loadItem('jian-yi-sheng-shi', 54)).toBeNull();
    cdn.fetch.mockRejectedValueOnce(new Error('CDN request failed: refused; window: Failed to fetch'));
    await expect(loadItem('jian-yi-sheng-shi', 54)).rejects.toMatchObject({ name: 'DataFetchError', offline: true });
    cdn.fetch.mockResolvedValueOnce(encryptDataPayload('[1, 2]'));
    await expect(loadItem('jian-yi-sheng-shi', 54)).rejects.toThrow();
    expect(getCachedItem('jian-yi-sheng-shi', 54)).toBeNull();
  });
});

describe('book guides', () => {
  it('has six slides in order for the ten guided books', () => {
    expect(hasBookGuide('jian-yi-sheng-shi')).toBe(true);
    expect(hasBookGuide('vkr')).toBe(false);
    expect(hasBookGuide('constructor')).toBe(false);
    expect(getBookGuide('vkr')).toBeNull();
    expect(getBookGuide('sat-pha:sha-zhao-da-quan')?.slides).toEqual([
      { key: 'intro', icon: 'book-outline' },
      { key: 'purpose', icon: 'bulb-outline' },
      { key: 'method', icon: 'grid-outline' },
      { key: 'ideas', icon: 'swap-horizontal-outline' },
      { key: 'roadmap', icon: 'map-outline' },
      { key: 'rules', icon: 'shield-checkmark-outline' },
    ]);
    expect(bookGuideI18nKey('sat-pha:qi-zi-gong-sha')).toBe('sat-pha__qi-zi-gong-sha');
  });
});

describe('last visits', () => {
  it('keeps the last visit per catalogue and the most recent one', () => {
    const store = useCatalogVisitStore;
    store.getState().setLastVisit('qtb', { itemBookKey: 'qtb:2', itemId: 4 }, 1000);
    store.getState().setLastVisit('vkr', { itemBookKey: 'vkr', itemId: 9 }, 2000);
    store.getState().setLastVisit('qtb', { itemBookKey: 'qtb:3', itemId: 1 }, 3000);
    expect(store.getState().lastByCatalog).toEqual({
      qtb: { itemBookKey: 'qtb:3', itemId: 1 },
      vkr: { itemBookKey: 'vkr', itemId: 9 },
    });
    expect(store.getState().recentVisit).toEqual({ catalogKey: 'qtb', itemBookKey: 'qtb:3', itemId: 1, visitedAt: 3000 });
  });

  it('finds the visited row in listed sections', () => {
    const sections = [
      { key: 'a', data: [{ bookKey: 'qtb:1', itemId: 1 }] },
      { key: 'b', data: [{ bookKey: 'qtb:2', itemId: 1 }, { bookKey: 'qtb:2', itemId: 4 }] },
    ];
    expect(findCatalogItemLocation(sections, { itemBookKey: 'qtb:2', itemId: 4 })).toEqual({ sectionIndex: 1, itemIndex: 1, sectionKey: 'b' });
    expect(findCatalogItemLocation(sections, { itemBookKey: 'qtb:3', itemId: 4 })).toBeNull();
    expect(findCatalogItemLocation(sections, null)).toBeNull();
  });
});
