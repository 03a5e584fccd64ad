import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { getBookIndex } from '../catalog';
import { commentContentVersion, encryptDataPayload, HttpStatusError, resetDataCachesForTests } from '../cdn';
import { useLocaleStore } from '../../shell/i18n';
import { clearCommentOverlayCache, loadCommentOverlay, useCommentOverlay } from './index';

const cdn = vi.hoisted(() => ({ fetch: vi.fn<(url: string) => Promise<Uint8Array>>() }));
vi.mock('../cdn/cdnClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../cdn/cdnClient')>()),
  fetchCdnBytes: (url: string) => cdn.fetch(url),
}));
vi.mock('../../shell/remote/remoteConfig', () => ({ fetchDataCdnBaseUrl: async () => 'https://localhost:8443/data' }));

const enc = (value: unknown) => encryptDataPayload(JSON.stringify(value));

beforeEach(() => {
  resetDataCachesForTests();
  clearCommentOverlayCache();
  cdn.fetch.mockReset();
});

describe('loadCommentOverlay', () => {
  it('downloads the book set once, with the comment version, and shares a load in flight', async () => {
    cdn.fetch.mockResolvedValue(enc({ 红优: 'Red is better' }));
    const [a, b] = await Promise.all([loadCommentOverlay('vkr', 'en'), loadCommentOverlay('vkr', 'en')]);
    expect(a).toEqual({ found: true, overlay: { 红优: 'Red is better' } });
    expect(b).toBe(a);
    expect(await loadCommentOverlay('vkr', 'en')).toBe(a);
    expect(cdn.fetch.mock.calls.map((c) => c[0])).toEqual([`https://localhost:8443/data/tolvaren/comments.en.enc?v=${commentContentVersion(getBookIndex('vkr'))}`]);
  });

  it('needs no download for Chinese', async () => {
    expect(await loadCommentOverlay('vkr', 'zh')).toEqual({ found: true, overlay: {} });
    expect(cdn.fetch).not.toHaveBeenCalled();
  });

  it.each([
    ['a missing set is kept', new HttpStatusError(404), 1],
    ['an offline failure is tried again', new TypeError('Failed to fetch'), 2],
    ['a server error is tried again', new HttpStatusError(500), 2],
  ])('%s', async (_name, failure, downloads) => {
    cdn.fetch.mockRejectedValue(failure);
    expect(await loadCommentOverlay('vkr', 'vi')).toEqual({ found: false, overlay: {} });
    expect(await loadCommentOverlay('vkr', 'vi')).toEqual({ found: false, overlay: {} });
    expect(cdn.fetch).toHaveBeenCalledTimes(downloads);
  });

  it('counts a set that is not an object as empty', async () => {
    cdn.fetch.mockResolvedValue(enc(['红优']));
    expect(await loadCommentOverlay('vkr', 'en')).toEqual({ found: true, overlay: {} });
  });
});

describe('useCommentOverlay', () => {
  it('gives the set of the book in the interface language and drops answers for an earlier language', async () => {
    await act(async () => useLocaleStore.setState({ preference: 'en' }));
    let release: (bytes: Uint8Array) => void = () => undefined;
    cdn.fetch.mockImplementation((url) =>
      url.includes('comments.en') ? new Promise((r) => (release = r)) : Promise.resolve(enc({ a: 'vi text' })),
    );
    const { result } = renderHook(() => useCommentOverlay('vkr'));
    expect(result.current).toEqual({});
    await act(async () => useLocaleStore.setState({ preference: 'vi' }));
    await waitFor(() => expect(result.current).toEqual({ a: 'vi text' }));
    await act(async () => release(enc({ a: 'en text' })));
    expect(result.current).toEqual({ a: 'vi text' });
    const { result: none } = renderHook(() => useCommentOverlay(undefined));
    expect(none.current).toEqual({});
  });
});
