// @vitest-environment node
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { encryptDataPayload } from '../cdn/payload';
import { rowScrollTop } from './screens/scrollToRow';
import { loadVodedSessionOverlay, vodedSessionTitle } from '../overlays';
import { resetDataCachesForTests } from '../cdn';
import {
  VODED_BOOK_SESSIONS,
  VODED_SESSION_INDEXES,
  cleanStoredVisits,
  getCachedVodedItem,
  getVodedBookSessions,
  getVodedOpening,
  getVodedOpenings,
  getVodedSessionIndex,
  loadVodedItem,
  ownEntry,
  parseRouteNumber,
  parseVodedRecordKey,
  resetVodedCatalogForTests,
  vodedAdjacentAvailable,
  vodedAvailableItemOrder,
  vodedAvailableItemOrderInGroup,
  vodedCatalogHref,
  vodedChapterTitle,
  vodedGameTitles,
  vodedItemTitle,
  vodedOpeningTitle,
  vodedCatalogItemTitle,
  vodedChapterCount,
  vodedChapterItemIds,
  vodedChapterKey,
  vodedChapterOfId,
  vodedChapterTitleRaw,
  vodedHasCatalogId,
  vodedGameReady,
  vodedIndexInGroup,
  vodedItemDisplay,
  vodedItemHref,
  vodedRecordKey,
  vodedSessionGroups,
  vodedSessionItemIds,
  vodedSessionVisitKey,
  vodedSessionsHref,
  useVodedVisitStore,
} from './index';

const cdn = vi.hoisted(() => ({ fetch: vi.fn<(url: string) => Promise<Uint8Array>>() }));
vi.mock('../cdn/cdnClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../cdn/cdnClient')>()),
  fetchCdnBytes: (url: string) => cdn.fetch(url),
}));
vi.mock('../../shell/remote/remoteConfig', () => ({ fetchDataCdnBaseUrl: async () => 'https://localhost:8443/data' }));

beforeEach(() => {
  resetDataCachesForTests();
  resetVodedCatalogForTests();
  cdn.fetch.mockReset();
});

const FAMILIES: [string, number, number, number][] = [
  ['fei-xiang-ju', 19, 10495, 878],
  ['qi-ma-ju', 5, 3000, 250],
  ['si-giac-phao', 3, 1550, 130],
  ['qua-cung-phao-ju', 5, 2782, 233],
  ['trung-phao-ju', 31, 13564, 1138],
  ['trung-phao-doi-binh-phong-ma', 26, 14945, 1247],
  ['thuan-phao', 8, 3751, 314],
  ['liet-phao', 11, 4215, 354],
  ['tien-nhan-chi-lo', 22, 11017, 921],
];

describe('opening catalogue', () => {
  it('lists the nine families in order with their counts', () => {
    expect(getVodedOpenings().map((o) => [o.slug, o.sessionCount, o.totalGames, o.totalChapters])).toEqual(FAMILIES);
    expect(getVodedOpenings().reduce((n, o) => n + o.totalGames, 0)).toBe(65319);
    expect(VODED_BOOK_SESSIONS.size).toBe(9);
    expect(VODED_SESSION_INDEXES.size).toBe(130);
  });

  it.each(FAMILIES)('%s: sessions numbered from 1, chapters of twelve, totals adding up', async (slug, sessions, games, chapters) => {
    const book = await getVodedBookSessions(slug);
    expect(book).not.toBeNull();
    expect(book!.sessions.map((s) => s.session)).toEqual(Array.from({ length: sessions }, (_, i) => i + 1));
    let sum = 0;
    let chapterSum = 0;
    for (const s of book!.sessions) {
      const key = `s${String(s.session).padStart(2, '0')}`;
      expect(s.key).toBe(key);
      expect(s.dir).toBe(`${key}-${s.slug}`);
      expect(s.slug).toMatch(/^[a-z0-9]+(-[a-z0-9]+)*$/);
      expect(s.totalChapters).toBe(Math.ceil(s.totalGames / 12));
      const index = await getVodedSessionIndex(slug, s.session);
      expect(index).toMatchObject({ bookSlug: slug, session: s.session, sessionDir: s.dir, totalItems: s.totalGames, title: s.title });
      sum += s.totalGames;
      chapterSum += s.totalChapters;
    }
    expect([book!.sessionCount, sum, chapterSum]).toEqual([sessions, games, chapters]);
  });

  it('gives every session but one data version 1', async () => {
    const versions: unknown[] = [];
    for (const key of VODED_SESSION_INDEXES.keys()) {
      const [slug, session] = key.split(':');
      versions.push((await getVodedSessionIndex(slug, Number(session)))?.dataVersion);
    }
    expect(versions.filter((v) => v === 1)).toHaveLength(129);
    expect(versions.filter((v) => v === undefined)).toHaveLength(1);
  });

  it('finds nothing for unknown or inherited names', async () => {
    for (const slug of ['constructor', '__proto__', 'toString', 'nope', '']) {
      expect(getVodedOpening(slug)).toBeUndefined();
      expect(await getVodedBookSessions(slug)).toBeNull();
      expect(await getVodedSessionIndex(slug, 1)).toBeNull();
    }
    expect(await getVodedSessionIndex('thuan-phao', 9)).toBeNull();
    expect(await getVodedSessionIndex('thuan-phao', 0)).toBeNull();
    expect(await vodedAvailableItemOrder('thuan-phao', 9)).toEqual([]);
  });

  it('has a title in every language for every session, found through the session overlay', async () => {
    for (const locale of ['en', 'zh', 'zh-Hant']) {
      const overlay = await loadVodedSessionOverlay(locale);
      for (const key of VODED_SESSION_INDEXES.keys()) {
        const [slug, session] = key.split(':');
        expect(vodedSessionTitle(overlay, slug, Number(session), ''), `${locale} ${key}`).not.toBe('');
      }
    }
    expect(vodedSessionTitle(await loadVodedSessionOverlay('zh-Hant'), 'thuan-phao', 3, '')).toBe('順炮橫車對直車巡河');
  });

  it('drops groups and items from a session index', async () => {
    const index = await getVodedSessionIndex('thuan-phao', 3);
    expect(index && Object.keys(index)).not.toContain('items');
    expect(index && Object.keys(index)).not.toContain('groups');
  });
});

describe('numbering', () => {
  it.each([
    [600, 50, 50, [589, 600]],
    [460, 39, 39, [457, 460]],
    [12, 1, 1, [1, 12]],
    [13, 2, 2, [13, 13]],
  ])('a session of %i games has %i chapters; chapter %i holds %j', (total, count, last, [first, end]) => {
    expect(vodedChapterCount(total)).toBe(count);
    const ids = vodedChapterItemIds(last, total);
    expect([ids[0], ids.at(-1), ids.length]).toEqual([first, end, end - first + 1]);
    const groups = vodedSessionGroups(total);
    expect(groups).toHaveLength(count);
    expect(groups.flatMap((g) => g.itemIds)).toEqual(vodedSessionItemIds(total));
    expect(groups[count - 1]).toMatchObject({ key: vodedChapterKey(count), title: `Chương ${count}`, label: { kind: 'chapter', n: count } });
  });

  it.each([
    [1, 1, 1],
    [12, 1, 12],
    [13, 2, 1],
    [30, 3, 6],
    [600, 50, 12],
  ])('game %i is game %i·%i', (id, chapter, index) => {
    expect(vodedChapterOfId(id)).toBe(chapter);
    expect(vodedIndexInGroup(id)).toBe(index);
  });

  it.each([
    [600, 0, false],
    [600, 601, false],
    [600, 1.5, false],
    [600, Number.NaN, false],
    [1.5, 1, false],
    [600, 1, true],
    [600, 600, true],
  ])('vodedHasCatalogId(%s, %s) is %s', (total, id, expected) => {
    expect(vodedHasCatalogId(total, id)).toBe(expected);
  });

  it.each([
    [210, 1, true],
    [210, 210, true],
    [210, 211, false],
    [0, 1, false],
    [210, 0, false],
    [210, 2.5, false],
  ])('with %s games prepared, game %s is ready: %s', (available, id, expected) => {
    expect(vodedGameReady({ availableItems: available }, id)).toBe(expected);
  });

  it('answers nothing for inputs that are not positive integers', () => {
    expect(vodedChapterItemIds(51, 600)).toEqual([]);
    expect(vodedChapterItemIds(0, 600)).toEqual([]);
    expect(vodedChapterItemIds(1.5, 600)).toEqual([]);
    expect(vodedSessionItemIds(-3)).toEqual([]);
    expect(vodedSessionItemIds(2.5)).toEqual([]);
    expect([vodedChapterCount(0), vodedChapterOfId(-1), vodedIndexInGroup(1.5)]).toEqual([0, 0, 1.5]);
    expect(vodedSessionGroups(0)).toEqual([]);
  });

  it('writes the catalogue texts', () => {
    expect([vodedChapterKey(3), vodedChapterKey(39), vodedChapterTitleRaw(3), vodedCatalogItemTitle(12)]).toEqual([
      'chuong-03',
      'chuong-39',
      'Chương 3',
      'Bài 12',
    ]);
  });

  it('moves through the whole session across chapters', async () => {
    const total = (await getVodedSessionIndex('thuan-phao', 3))!.totalItems;
    expect(await vodedAdjacentAvailable('thuan-phao', 3, 12)).toEqual({ prevId: 11, nextId: 13 });
    expect(await vodedAdjacentAvailable('thuan-phao', 3, 1)).toEqual({ prevId: null, nextId: 2 });
    expect(await vodedAdjacentAvailable('thuan-phao', 3, total)).toEqual({ prevId: total - 1, nextId: null });
    expect(await vodedAdjacentAvailable('thuan-phao', 3, total + 1)).toEqual({ prevId: null, nextId: null });
    expect(await vodedAvailableItemOrderInGroup('thuan-phao', 3, 30)).toEqual([25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36]);
    expect(await vodedAvailableItemOrder('thuan-phao', 3)).toHaveLength(total);
  });

  it('titles a game by its index within the chapter once the session is read', async () => {
    expect(vodedItemDisplay('thuan-phao', 3, 13)).toEqual({ itemTitle: 'Bài 13', bookTitle: 'thuan-phao' });
    const index = await getVodedSessionIndex('thuan-phao', 3);
    expect(vodedItemDisplay('thuan-phao', 3, 13)).toEqual({ itemTitle: 'Bài 1', bookTitle: index!.title });
    expect(vodedItemDisplay('thuan-phao', 3, 12).itemTitle).toBe('Bài 12');
    expect(vodedItemDisplay('thuan-phao', 3, 5000).itemTitle).toBe('Bài 5000');
  });
});

describe('keys and routes', () => {
  it.each([
    ['voded:thuan-phao:3:17', { bookSlug: 'thuan-phao', session: 3, globalId: 17 }],
    ['voded::3:17', null],
    ['voded:thuan-phao:3:17:1', null],
    ['voded:thuan-phao:3', null],
    ['book:thuan-phao:3:17', null],
    ['voded:thuan-phao:x:17', null],
    ['voded:thuan-phao:3:1.5', null],
  ])('parseVodedRecordKey(%s)', (key, expected) => {
    expect(parseVodedRecordKey(key)).toEqual(expected);
  });

  it('builds keys and routes', () => {
    expect(vodedRecordKey('thuan-phao', 3, 17)).toBe('voded:thuan-phao:3:17');
    expect(parseVodedRecordKey(vodedRecordKey('liet-phao', 11, 357))).toEqual({ bookSlug: 'liet-phao', session: 11, globalId: 357 });
    expect(vodedSessionVisitKey('thuan-phao', 3)).toBe('thuan-phao:3');
    expect([vodedSessionsHref('thuan-phao'), vodedCatalogHref('thuan-phao', 3), vodedItemHref('thuan-phao', 3, 17)]).toEqual([
      '/voded/thuan-phao',
      '/voded/thuan-phao/3',
      '/voded/thuan-phao/3/17',
    ]);
  });

  it.each([
    ['17', 17],
    ['1', 1],
    ['0', null],
    ['07', null],
    ['1.5', null],
    ['1e3', null],
    [' 7', null],
    ['-3', null],
    ['', null],
    [undefined, null],
    ['12345678901', null],
  ])('route number %j is %s', (text, expected) => {
    expect(parseRouteNumber(text)).toBe(expected);
  });
});

// a string table stand-in: English texts for the keys it knows, the key itself otherwise
const EN: Record<string, string> = { 'voded.itemTitle': 'Game {{n}}', 'voded.chapterTitle': 'Chapter {{n}}', 'voded.books.thuan-phao': 'Same-Direction Cannons' };
const t = (key: string, params?: Record<string, unknown>) =>
  Object.hasOwn(EN, key) ? EN[key].replace(/\{\{(\w+)\}\}/g, (_, k: string) => String(params?.[k])) : key;

describe('shown titles', () => {
  it.each([
    [460, 13, null, { title: 'Game 1', subtitle: 'Chapter 2' }],
    [460, 12, null, { title: 'Game 12', subtitle: 'Chapter 1' }],
    [460, 460, null, { title: 'Game 4', subtitle: 'Chapter 39' }],
    [460, 461, { title: 'Ván lạ', chapterTitle: 'Chương 7' }, { title: 'Ván lạ', subtitle: 'Chapter 7' }],
    [460, 461, { title: '', chapterTitle: 'Phần riêng' }, { title: 'Game 461', subtitle: 'Phần riêng' }],
    [460, 461, null, { title: 'Game 461', subtitle: undefined }],
  ])('session of %i, game %i', (total, id, cuc, expected) => {
    expect(vodedGameTitles(total, id, cuc, t)).toEqual(expected);
  });

  it('localises only the catalogue forms and known family names', () => {
    expect([vodedItemTitle('Bài 3', t), vodedItemTitle('Bài 3b', t), vodedChapterTitle('Chương 2', t), vodedChapterTitle(undefined, t)]).toEqual([
      'Game 3',
      'Bài 3b',
      'Chapter 2',
      undefined,
    ]);
    expect(vodedOpeningTitle('thuan-phao', 'Thuận pháo', t)).toBe('Same-Direction Cannons');
    expect(vodedOpeningTitle('liet-phao', 'Liệt pháo', t)).toBe('Liệt pháo');
  });
});

describe('remembered row scroll', () => {
  it.each([
    // row top, row height, list height, content height → scroll offset
    [1000, 64, 500, 3000, 1000 + 32 - 175],
    [50, 64, 500, 3000, 0],
    [2950, 50, 500, 3000, 2500],
    [100, 64, 500, 300, 0],
  ])('row at %i (%i tall) in a list of %i over %i scrolls to %i', (top, height, list, content, expected) => {
    expect(rowScrollTop(top, height, list, content)).toBe(expected);
  });
});

const RECORD = { id: 17, title: 'Thuận pháo', mainline: { moves: [] } };

describe('loading games', () => {
  it('downloads a game from its versioned path and caches it', async () => {
    cdn.fetch.mockResolvedValueOnce(encryptDataPayload(JSON.stringify(RECORD)));
    expect(getCachedVodedItem('thuan-phao', 3, 17)).toBeNull();
    const item = await loadVodedItem('thuan-phao', 3, 17);
    expect(item?.id).toBe(17);
    expect(cdn.fetch.mock.calls).toEqual([['https://localhost:8443/data/voded/thuan-phao/s03/bai-017.enc?v=1']]);
    expect(getCachedVodedItem('thuan-phao', 3, 17)).toBe(item);
    expect(await loadVodedItem('thuan-phao', 3, 17)).toBe(item);
    expect(cdn.fetch).toHaveBeenCalledTimes(1);
  });

  it('requests the session without a version unversioned', async () => {
    cdn.fetch.mockResolvedValueOnce(encryptDataPayload(JSON.stringify(RECORD)));
    await loadVodedItem('tien-nhan-chi-lo', 1, 5);
    expect(cdn.fetch.mock.calls).toEqual([['https://localhost:8443/data/voded/tien-nhan-chi-lo/s01/bai-005.enc']]);
  });

  it('sends no request for an id outside the session or an unknown session', async () => {
    const total = (await getVodedSessionIndex('thuan-phao', 3))!.totalItems;
    for (const [slug, session, id] of [
      ['thuan-phao', 3, total + 1],
      ['thuan-phao', 3, 0],
      ['thuan-phao', 3, 2.5],
      ['thuan-phao', 99, 1],
      ['constructor', 1, 1],
    ] as const) {
      expect(await loadVodedItem(slug, session, id)).toBeNull();
    }
    expect(cdn.fetch).not.toHaveBeenCalled();
  });

  it('answers null for a game not yet on the server and passes other failures on', async () => {
    cdn.fetch.mockRejectedValueOnce(new Error('HTTP 404 Not Found; window: HTTP 404'));
    expect(await loadVodedItem('thuan-phao', 3, 18)).toBeNull();
    cdn.fetch.mockRejectedValueOnce(new Error('CDN request failed: refused; window: Failed to fetch'));
    await expect(loadVodedItem('thuan-phao', 3, 18)).rejects.toMatchObject({ name: 'DataFetchError', offline: true });
    cdn.fetch.mockResolvedValueOnce(encryptDataPayload('[1, 2]'));
    await expect(loadVodedItem('thuan-phao', 3, 18)).rejects.toThrow();
    expect(getCachedVodedItem('thuan-phao', 3, 18)).toBeNull();
  });
});

describe('visit store', () => {
  it('records the family, the session and the game', () => {
    const s = useVodedVisitStore.getState();
    s.setLastOpening('qi-ma-ju');
    expect(useVodedVisitStore.getState().lastOpeningSlug).toBe('qi-ma-ju');
    s.setLastSession('thuan-phao', 3);
    s.setLastVisit('thuan-phao', 4, 30);
    const { lastOpeningSlug, lastSessionByOpening, lastBySession } = useVodedVisitStore.getState();
    expect(lastOpeningSlug).toBe('thuan-phao');
    expect(lastSessionByOpening).toEqual({ 'thuan-phao': 4 });
    expect(lastBySession).toEqual({ 'thuan-phao:4': { itemId: 30 } });
    expect(ownEntry(lastSessionByOpening, 'constructor')).toBeUndefined();
  });

  it('keeps only well-formed stored entries', () => {
    expect(
      cleanStoredVisits({
        lastOpeningSlug: 5,
        lastSessionByOpening: { a: 2, b: '3', c: 1.5 },
        lastBySession: { 'a:2': { itemId: 7 }, 'a:3': { itemId: -1 }, 'a:4': null },
      }),
    ).toEqual({ lastSessionByOpening: { a: 2 }, lastBySession: { 'a:2': { itemId: 7 } } });
    expect(cleanStoredVisits('x')).toEqual({});
  });
});

// The committed catalogue is exactly what the generator writes from the manifest.
const repo = fileURLToPath(new URL('../../../', import.meta.url));
const out = mkdtempSync(join(tmpdir(), 'brenquist-voded-'));
afterAll(() => rmSync(out, { recursive: true, force: true }));
const listFiles = (root: string, dir = root): string[] =>
  readdirSync(dir, { withFileTypes: true }).flatMap((e) => (e.isDirectory() ? listFiles(root, join(dir, e.name)) : [relative(root, join(dir, e.name))]));

describe('catalogue generator', () => {
  // The generator runs as its own process over the whole content: seconds alone, far more on a busy machine.
  it('writes the committed files again, byte for byte', () => {
    execFileSync(process.execPath, [join(repo, 'tools/content/voded.mjs'), join(out, 'voded'), join(out, 'titles')], { stdio: 'pipe' });
    const committed = join(repo, 'content/voded');
    const generated = listFiles(join(out, 'voded')).sort();
    expect(generated).toEqual(listFiles(committed).filter((f) => f !== 'manifest.json' && f !== 'README.md').sort());
    for (const f of generated) expect(readFileSync(join(out, 'voded', f), 'utf8'), f).toBe(readFileSync(join(committed, f), 'utf8'));
    for (const locale of ['en', 'zh', 'zh-Hant']) {
      const titles = readFileSync(join(out, 'titles', `${locale}.json`), 'utf8');
      expect(titles).toBe(readFileSync(join(repo, 'content/catalog/sessions', `${locale}.json`), 'utf8'));
      expect(Object.keys(JSON.parse(titles) as object)).toHaveLength(130);
    }
  }, 120_000);
});
