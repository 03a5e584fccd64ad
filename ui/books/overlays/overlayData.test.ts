// The shipped overlays: one chunk per book and language, keys that name things the catalogue has, and
// the localised labels built from them.
import { beforeEach, describe, expect, it } from 'vitest';
import { BOOK_KEYS, getBookIndex, getLibrary, resolveItemLocation } from '../catalog';
import { i18n } from '../../shell/i18n';
import { bookOverlayChunkCount } from './chunks';
import {
  formatCatalogGroupLabel,
  formatItemTitle,
  formatSectionIncludes,
  loadCatalogOverlay,
  loadLibraryOverlay,
  localizeGameSourceLabel,
  localizeItemLocation,
  resetOverlayCachesForTests,
  type Translate,
} from './index';

const LOCALES = ['en', 'zh', 'zh-Hant'] as const;

// The interface's own English strings.
const t = i18n.getFixedT('en') as Translate;

beforeEach(() => resetOverlayCachesForTests());

describe('shipped overlays', () => {
  it('has a chunk for every book and the series in every language', () => {
    expect(bookOverlayChunkCount()).toBe(99);
  });

  it.each(LOCALES)('names only what each book has (%s)', async (locale) => {
    for (const key of [...BOOK_KEYS, 'qtb']) {
      const overlay = await loadCatalogOverlay(key, locale);
      const index = getBookIndex(key);
      const groups = new Set(index.groups.map((g) => g.key));
      const sections = new Set(index.groups.map((g) => g.section).filter(Boolean));
      const items = new Set(index.items.map((i) => String(i.id)));
      expect(overlay['book.title'], key).toBeTruthy();
      for (const [k, v] of Object.entries(overlay)) {
        expect(typeof v === 'string' && v !== '', `${key} ${k}`).toBe(true);
        const m = /^(book)\.(title|description)$|^chapter\.([^.]+)\.(title|subtitle|handicap)$|^section\.([^.]+)\.title$|^item\.(\d+)\.(title|subtitle)$/.exec(k);
        expect(m, `${key} ${k}`).not.toBeNull();
        if (m![3]) expect(groups.has(m![3]), `${key} ${k}`).toBe(true);
        if (m![5]) expect(sections.has(m![5]), `${key} ${k}`).toBe(true);
        if (m![6]) expect(key === 'qtb' || items.has(m![6]), `${key} ${k}`).toBe(true);
      }
      if (key === 'qtb') expect(Object.keys(overlay)).toHaveLength(7);
      else expect(Object.keys(overlay).length).toBeLessThanOrEqual(1400);
    }
  });

  it.each(LOCALES)('translates the whole library (%s)', async (locale) => {
    const overlay = await loadLibraryOverlay(locale);
    const library = getLibrary();
    const expected = [
      ...library.entries.flatMap((e) => [`entry.${e.key}.title`, `entry.${e.key}.description`]),
      ...library.sections.map((s) => `section.${s.id}.title`),
    ];
    expect(Object.keys(overlay).sort()).toEqual(expected.sort());
    expect(expected).toHaveLength(61);
  });

  it('writes traditional Chinese in traditional characters', async () => {
    const hant = await loadCatalogOverlay('qtb:5-6', 'zh-Hant');
    const hans = await loadCatalogOverlay('qtb:5-6', 'zh');
    expect(hans['item.1.title']).toBe('双车和马炮士象全');
    expect(hant['item.1.title']).toBe('雙車和馬炮士象全');
  });
});

describe('localised labels', () => {
  it('formats units, group labels and section counts', () => {
    expect(formatItemTitle('cuc', 3, t)).toBe('Game 3');
    expect(formatCatalogGroupLabel({ kind: 'chapter', n: 2 }, t)).toBe('CHAPTER 2');
    expect(formatCatalogGroupLabel({ kind: 'volume', n: 4 }, t)).toBe('VOLUME 4');
    expect(formatCatalogGroupLabel({ kind: 'volumeRange', start: 5, end: 6 }, t)).toBe('VOLUMES 5–6');
    expect(formatSectionIncludes(12, 'bai', t)).toBe('12 problems');
    expect(formatSectionIncludes(1, 'bai', t)).toBe('1 problem');
    expect(formatSectionIncludes(1, 'cuc', t)).toBe('1 game');
    expect(formatSectionIncludes(31, 'cuc', t)).toBe('31 games');
  });

  it('localises where a game sits, title by title', async () => {
    const book = await loadCatalogOverlay('vkr', 'en');
    const library = await loadLibraryOverlay('en');
    expect(localizeItemLocation('vkr', 7, book, library, 'en', t)).toEqual({
      bookKey: 'vkr',
      itemId: 7,
      itemTitle: 'Opposite cannons 1: A greedy cannon and the double-cannon mate',
      bookTitle: 'Tolvaren',
      seriesTitle: 'Tolvaren',
      chapterTitle: 'Opposite cannons',
    });
    const sqyq = await loadCatalogOverlay('shi-qing-ya-qu', 'zh');
    const zhLibrary = await loadLibraryOverlay('zh');
    const zh = localizeItemLocation('shi-qing-ya-qu', 1, sqyq, zhLibrary, 'zh', t);
    expect(zh).toMatchObject({ itemTitle: '气吞关右', bookTitle: '适情雅趣', seriesTitle: '杀法' });
    // Without overlays the Chinese title of the catalogue still shows in Chinese.
    expect(localizeItemLocation('shi-qing-ya-qu', 1, {}, {}, 'zh', t)?.itemTitle).toBe('气吞关右');
    expect(localizeItemLocation('shi-qing-ya-qu', 1, {}, {}, 'en', t)?.itemTitle).toBe('Thế cờ 1');
    expect(localizeItemLocation('jian-yi-sheng-shi', 53, {}, {}, 'en', t)).toBeNull();
  });

  it('keeps the stored label of a game from the series list in every language', async () => {
    const stored = { ...resolveItemLocation('qtb:1', 2)!, bookKey: 'qtb' };
    const library = await loadLibraryOverlay('en');
    const label = localizeGameSourceLabel(stored, {}, library, 'en', t);
    expect(label).toBe(`Quất Trung Bí · Quyển 1: Đắc tiên · ${stored.itemTitle}`);
    const volume = resolveItemLocation('qtb:1', 2)!;
    const overlays = { 'qtb:1': await loadCatalogOverlay('qtb:1', 'en') };
    // With the volume's overlay the game's own English title replaces the stored one.
    expect(localizeGameSourceLabel(volume, overlays, library, 'en', t)).toBe(
      'The Secret in the Tangerine · Volume 1: Moving first · ' +
        'Same-side cannons: crossing rook breaks the straight rook when he brings out his horse first, giving up a horse',
    );
  });
});
