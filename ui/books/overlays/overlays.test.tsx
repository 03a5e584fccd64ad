import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useLocaleStore } from '../../shell/i18n';
import type { CatalogItem } from '../catalog/types';
import {
  catalogItemFallbackTitle,
  catalogText,
  libraryEntryDescription,
  loadCatalogOverlay,
  loadCatalogOverlayModule,
  loadCatalogOverlays,
  loadLibraryOverlay,
  loadVodedSessionOverlay,
  resetOverlayCachesForTests,
  secondaryChineseSubtitle,
  useCatalogOverlay,
  useCatalogOverlayBooks,
  useLibraryOverlay,
  vodedSessionOverlayKey,
  vodedSessionTitle,
} from './index';
import { deferred } from '../../shell/testing/deferred';

// Chunks stand in for the real ones: each test decides what a chunk load answers, and counts them.
const chunks = vi.hoisted(() => ({
  book: new Map<string, () => Promise<unknown>>(),
  library: new Map<string, () => Promise<unknown>>(),
  session: new Map<string, () => Promise<unknown>>(),
  loads: [] as string[],
}));
vi.mock('./chunks', () => ({
  OVERLAY_LOCALES: ['en', 'zh', 'zh-Hant'],
  overlayChunkName: (k: string) => k.replaceAll(':', '__'),
  bookOverlayChunk: (key: string, locale: string) => {
    const loader = chunks.book.get(`${key}|${locale}`);
    return loader && (() => (chunks.loads.push(`${key}|${locale}`), loader()));
  },
  libraryOverlayChunk: (locale: string) => {
    const loader = chunks.library.get(locale);
    return loader && (() => (chunks.loads.push(`library|${locale}`), loader()));
  },
  sessionOverlayChunk: (locale: string) => chunks.session.get(locale),
}));

beforeEach(() => {
  resetOverlayCachesForTests();
  chunks.book.clear();
  chunks.library.clear();
  chunks.session.clear();
  chunks.loads.length = 0;
  useLocaleStore.setState({ preference: 'vi' });
});

describe('look-ups', () => {
  it.each([
    [{ 'item.5.title': 'Deal five' }, 'Deal five'],
    [{ 'item.5.title': '' }, 'Cục 5'],
    [{ 'item.5.title': 42 }, 'Cục 5'],
    [{}, 'Cục 5'],
    [null, 'Cục 5'],
  ])('catalogText of %j', (overlay, text) => {
    expect(catalogText(overlay, 'item.5.title', 'Cục 5')).toBe(text);
  });

  it('never reads inherited keys', () => {
    expect(catalogText({}, 'constructor', 'x')).toBe('x');
    expect(catalogText({}, '__proto__', 'x')).toBe('x');
  });

  it('shows no description when the Vietnamese one is empty, even with a translation', () => {
    const overlay = { 'entry.vkr.description': 'Translated' };
    expect(libraryEntryDescription(overlay, 'vkr', '')).toBeUndefined();
    expect(libraryEntryDescription(overlay, 'vkr', undefined)).toBeUndefined();
    expect(libraryEntryDescription(overlay, 'vkr', 'Mô tả')).toBe('Translated');
    expect(libraryEntryDescription({}, 'vkr', 'Mô tả')).toBe('Mô tả');
  });

  it('keys sessions by family and padded number', () => {
    expect(vodedSessionOverlayKey('thuan-phao', 3)).toBe('thuan-phao:s03');
    expect(vodedSessionOverlayKey('thuan-phao', 12)).toBe('thuan-phao:s12');
    expect(vodedSessionTitle({ 'thuan-phao:s03': 'Session three' }, 'thuan-phao', 3, 'Hệ 3')).toBe('Session three');
  });

  const item = (titleZh?: string, title = 'Thế cờ 3'): CatalogItem => ({ id: 3, title, titleZh });
  it.each([
    ['zh', item('第3局 马后炮'), '马后炮'],
    ['zh-Hant', item('第003局  送佛歸殿 '), '送佛歸殿'],
    ['zh', item('第3局'), '第3局'],
    ['zh', item(' 连将杀 3 '), '连将杀 3'],
    ['zh', item('Game 3'), 'Thế cờ 3'],
    ['zh', item(undefined), 'Thế cờ 3'],
    ['en', item('第3局 马后炮'), 'Thế cờ 3'],
    ['zh', item('Game 3', ''), 'Bài 3'],
  ])('catalogItemFallbackTitle in %s of %j', (locale, it3, title) => {
    expect(catalogItemFallbackTitle(it3, locale, 'Bài 3')).toBe(title);
  });

  it('adds the Chinese title as a second line outside Chinese only', () => {
    expect(secondaryChineseSubtitle('en', '马后炮')).toBe('马后炮');
    expect(secondaryChineseSubtitle('vi', '马后炮')).toBe('马后炮');
    expect(secondaryChineseSubtitle('zh-Hant', '马后炮')).toBeUndefined();
    expect(secondaryChineseSubtitle('en', '')).toBeUndefined();
  });
});

describe('book overlay loading', () => {
  it('loads nothing in Vietnamese', async () => {
    chunks.book.set('vkr|vi', async () => ({ 'book.title': 'x' }));
    expect(await loadCatalogOverlay('vkr', 'vi')).toEqual({});
    expect(await loadCatalogOverlays(['vkr'], 'vi')).toEqual({});
    expect(loadCatalogOverlayModule('vkr', 'vi')).toBeUndefined();
    expect(chunks.loads).toEqual([]);
  });

  it('loads a chunk once and keeps it', async () => {
    chunks.book.set('vkr|en', async () => ({ 'book.title': 'Tolvaren' }));
    expect(await loadCatalogOverlay('vkr', 'en')).toEqual({ 'book.title': 'Tolvaren' });
    expect(await loadCatalogOverlay('vkr', 'en')).toEqual({ 'book.title': 'Tolvaren' });
    expect(chunks.loads).toEqual(['vkr|en']);
  });

  it('reads a default export, and counts anything but a plain object as empty', async () => {
    chunks.book.set('vkr|en', async () => ({ default: { 'book.title': 'D' } }));
    chunks.book.set('vkr|zh', async () => ['not', 'an', 'overlay']);
    chunks.book.set('vkr|zh-Hant', async () => 'text');
    expect(await loadCatalogOverlay('vkr', 'en')).toEqual({ 'book.title': 'D' });
    expect(await loadCatalogOverlay('vkr', 'zh')).toEqual({});
    expect(await loadCatalogOverlay('vkr', 'zh-Hant')).toEqual({});
  });

  it('tries a failed or empty chunk again on the next request', async () => {
    let calls = 0;
    chunks.book.set('vkr|en', async () => {
      calls++;
      if (calls === 1) throw new Error('chunk failed');
      if (calls === 2) return {};
      return { 'book.title': 'Third time' };
    });
    expect(await loadCatalogOverlay('vkr', 'en')).toEqual({});
    expect(await loadCatalogOverlay('vkr', 'en')).toEqual({});
    expect(await loadCatalogOverlay('vkr', 'en')).toEqual({ 'book.title': 'Third time' });
    expect(await loadCatalogOverlay('vkr', 'en')).toEqual({ 'book.title': 'Third time' });
    expect(calls).toBe(3);
  });

  it('gives an empty overlay for a key without a chunk', async () => {
    expect(await loadCatalogOverlay('../../secret', 'en')).toEqual({});
    expect(await loadCatalogOverlays(['vkr', 'qtb:1'], 'en')).toEqual({ vkr: {}, 'qtb:1': {} });
  });
});

describe('library overlay loading', () => {
  it('keeps one language; a failure stays until another language was loaded', async () => {
    let enCalls = 0;
    chunks.library.set('en', async () => {
      enCalls++;
      if (enCalls === 1) throw new Error('offline');
      return { 'section.co-pho.title': 'Classical manuals' };
    });
    chunks.library.set('zh', async () => ({ 'section.co-pho.title': '古谱' }));
    expect(await loadLibraryOverlay('en')).toEqual({});
    expect(await loadLibraryOverlay('en')).toEqual({});
    expect(enCalls).toBe(1);
    expect(await loadLibraryOverlay('zh')).toEqual({ 'section.co-pho.title': '古谱' });
    expect(await loadLibraryOverlay('en')).toEqual({ 'section.co-pho.title': 'Classical manuals' });
    expect(await loadLibraryOverlay('fr')).toEqual({});
    expect(await loadLibraryOverlay('vi')).toEqual({});
  });
});

describe('session overlay loading', () => {
  it('reads the session titles of a language, and none without a file', async () => {
    chunks.session.set('en', async () => ({ 'thuan-phao:s03': 'Same-side cannons, session 3' }));
    const en = await loadVodedSessionOverlay('en');
    expect(vodedSessionTitle(en, 'thuan-phao', 3, 'Hệ 3')).toBe('Same-side cannons, session 3');
    expect(await loadVodedSessionOverlay('zh')).toEqual({});
    expect(await loadVodedSessionOverlay('vi')).toEqual({});
  });
});

describe('hooks', () => {
  it('are ready at once in Vietnamese and load nothing', () => {
    chunks.book.set('vkr|vi', async () => ({}));
    const { result } = renderHook(() => useCatalogOverlay('vkr'));
    expect(result.current.ready).toBe(true);
    expect(result.current.text('book.title', 'Tolvaren')).toBe('Tolvaren');
    expect(chunks.loads).toEqual([]);
  });

  it('drops the answer of a language that is no longer shown', async () => {
    const en = deferred<unknown>();
    chunks.book.set('vkr|en', () => en.promise);
    chunks.book.set('vkr|zh', async () => ({ 'book.title': '托尔瓦伦' }));
    useLocaleStore.setState({ preference: 'en' });
    const { result } = renderHook(() => useCatalogOverlay('vkr'));
    expect(result.current.ready).toBe(false);
    await act(async () => useLocaleStore.setState({ preference: 'zh' }));
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(result.current.locale).toBe('zh');
    await act(async () => {
      en.resolve({ 'book.title': 'Tolvaren (en)' });
      await en.promise;
    });
    expect(result.current.text('book.title', 'x')).toBe('托尔瓦伦');
  });

  it('loads the same set of books once, whatever its order', async () => {
    chunks.book.set('vkr|en', async () => ({ 'book.title': 'V' }));
    chunks.book.set('qtb:1|en', async () => ({ 'book.title': 'Q' }));
    useLocaleStore.setState({ preference: 'en' });
    const { result, rerender } = renderHook(({ keys }) => useCatalogOverlayBooks(keys), {
      initialProps: { keys: ['vkr', 'qtb:1', 'vkr'] },
    });
    await waitFor(() => expect(result.current.ready).toBe(true));
    rerender({ keys: ['qtb:1', 'vkr'] });
    expect(result.current.ready).toBe(true);
    expect(result.current.textFor('qtb:1', 'book.title', 'x')).toBe('Q');
    expect(result.current.textFor('vkr', 'item.1.title', 'Thuận pháo 1')).toBe('Thuận pháo 1');
    expect(chunks.loads.sort()).toEqual(['qtb:1|en', 'vkr|en']);
  });

  it('gives the library texts in the interface language', async () => {
    chunks.library.set('en', async () => ({ 'entry.vkr.title': 'Tolvaren', 'section.co-pho.title': 'Classical manuals' }));
    useLocaleStore.setState({ preference: 'en' });
    const { result } = renderHook(() => useLibraryOverlay());
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(result.current.sectionTitle('co-pho', 'Cổ phổ')).toBe('Classical manuals');
    expect(result.current.entryDescription('vkr', '')).toBeUndefined();
  });
});
