import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetDataCachesForTests } from '../cdn';
import { useCommentOverlayStore } from '../viewer/commentOverlay';
import { useFeedbackPreferenceStore } from '../../shell/preferences';
import { resetTtsCachesForTests, setSpeechPlayerFactory, startUiTts, stopCommentTts, useCommentTts, type CommentTtsInput } from './index';
import { FakeSpeechPlayer } from './testing';

const cdn = vi.hoisted(() => ({ fetch: vi.fn<(url: string) => Promise<Uint8Array>>() }));
vi.mock('../cdn/cdnClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../cdn/cdnClient')>()),
  fetchCdnBytes: (url: string) => cdn.fetch(url),
}));
vi.mock('../../shell/remote/remoteConfig', () => ({ fetchDataCdnBaseUrl: async () => 'https://localhost:8443/data' }));

let players: FakeSpeechPlayer[] = [];
const base: CommentTtsInput = {
  bookKey: 'bu-ju-ding-shi',
  itemId: 1,
  locale: 'vi',
  originalText: '红方先走',
  place: '0:main:3',
  enabled: true,
  autoPlaying: false,
  rate: 1,
};
const flush = () => act(() => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers();
  resetDataCachesForTests();
  resetTtsCachesForTests();
  cdn.fetch.mockReset().mockResolvedValue(new Uint8Array([1, 2, 3]));
  players = [];
  setSpeechPlayerFactory((url) => {
    const p = new FakeSpeechPlayer(url);
    players.push(p);
    return p;
  });
  useFeedbackPreferenceStore.setState({ soundEnabled: true });
  useCommentOverlayStore.setState({ playCommentAudio: true });
});
afterEach(() => {
  stopCommentTts();
  vi.useRealTimers();
});

describe('useCommentTts', () => {
  it('speaks the comment, settles when it ended, and speaks the same text again on another branch', async () => {
    const { result, rerender } = renderHook((input: CommentTtsInput) => useCommentTts(input), { initialProps: base });
    await flush();
    expect(result.current.ttsSettled).toBe(false);
    act(() => players[0].finish());
    await flush();
    expect(result.current).toMatchObject({ ttsSettled: true, playedAudio: true });
    rerender({ ...base, place: '0:main/f1/vA:3' });
    await flush();
    expect(players).toHaveLength(2);
    expect(result.current.ttsSettled).toBe(false);
  });

  it.each([
    ['no comment', { originalText: null }],
    ['speech switched off by the viewer', { enabled: false }],
    ['a book without speech', { bookKey: 'vkr' }],
  ])('settles at once, unheard, with %s', async (_name, change) => {
    const { result } = renderHook(() => useCommentTts({ ...base, ...change }));
    await flush();
    expect(players).toHaveLength(0);
    expect(result.current).toMatchObject({ ttsSettled: true, playedAudio: false });
  });

  it('pausing auto play stops the comment being spoken and does not start it again', async () => {
    const { result, rerender } = renderHook((input: CommentTtsInput) => useCommentTts(input), { initialProps: { ...base, autoPlaying: true } });
    await flush();
    expect(players).toHaveLength(1);
    expect(players[0].paused).toBe(false);
    rerender({ ...base, autoPlaying: false });
    await flush();
    expect(players[0].paused).toBe(true);
    expect(players).toHaveLength(1);
    expect(result.current).toMatchObject({ ttsSettled: true, playedAudio: false });
  });

  it('starting auto play speaks the comment shown again, so auto play can wait for it', async () => {
    const { result, rerender } = renderHook((input: CommentTtsInput) => useCommentTts(input), { initialProps: base });
    await flush();
    act(() => players[0].finish());
    await flush();
    rerender({ ...base, autoPlaying: true });
    await flush();
    expect(players).toHaveLength(2);
    expect(result.current.ttsSettled).toBe(false);
  });

  it('sound off in the settings: nothing is spoken', async () => {
    useFeedbackPreferenceStore.setState({ soundEnabled: false });
    const { result } = renderHook(() => useCommentTts(base));
    await flush();
    expect(players).toHaveLength(0);
    expect(result.current.ttsSettled).toBe(true);
  });

  it('while auto play runs, speech still going after 45 s is cut and counts as unheard', async () => {
    const { result } = renderHook(() => useCommentTts({ ...base, autoPlaying: true }));
    await flush();
    await act(() => vi.advanceTimersByTimeAsync(44_999));
    expect(result.current.ttsSettled).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current).toMatchObject({ ttsSettled: true, playedAudio: false });
    expect(players[0].pauses).toBe(1);
  });

  it('leaving a comment stops only its own playback, not a newer one', async () => {
    const { unmount } = renderHook(() => useCommentTts(base));
    await flush();
    const announcement = startUiTts({ locale: 'vi', originalText: 'Quay lại biến trước.' });
    await flush();
    expect(players).toHaveLength(2);
    unmount();
    expect(players[1].pauses).toBe(0);
    act(() => players[1].finish());
    await expect(announcement.done).resolves.toBe(true);
  });
});
