import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getBookIndex } from '../catalog';
import { commentTtsContentVersion, HttpStatusError, resetDataCachesForTests } from '../cdn';
import { useFeedbackPreferenceStore } from '../../shell/preferences';
import {
  COMMENT_TTS_HASH_LEN,
  commentTtsHash,
  commentTtsSource,
  ensureCommentTtsCached,
  fetchTtsBytes,
  playCommentTts,
  playUiTts,
  resetTtsCachesForTests,
  setLiveCommentTtsRate,
  setSpeechPlayerFactory,
  startCommentTts,
  stopCommentTts,
  ttsRetryDelayMs,
} from './index';
import { TTS_CLIPS_KEPT } from './download';
import { FakeSpeechPlayer } from './testing';

const cdn = vi.hoisted(() => ({ fetch: vi.fn<(url: string) => Promise<Uint8Array>>() }));
vi.mock('../cdn/cdnClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../cdn/cdnClient')>()),
  fetchCdnBytes: (url: string) => cdn.fetch(url),
}));
vi.mock('../../shell/remote/remoteConfig', () => ({ fetchDataCdnBaseUrl: async () => 'https://localhost:8443/data/' }));

const BOOK = 'bu-ju-ding-shi';
const WAV = new Uint8Array([82, 73, 70, 70]);
let players: FakeSpeechPlayer[] = [];

beforeEach(() => {
  resetDataCachesForTests();
  resetTtsCachesForTests();
  cdn.fetch.mockReset();
  players = [];
  setSpeechPlayerFactory((url) => {
    const p = new FakeSpeechPlayer(url);
    players.push(p);
    return p;
  });
  useFeedbackPreferenceStore.setState({ soundEnabled: true });
});
afterEach(() => {
  stopCommentTts();
  vi.useRealTimers();
});

describe('commentTtsHash', () => {
  it.each([
    ['abc', 'ba7816bf8f01cfea'],
    ['', 'e3b0c44298fc1c14'],
    ['Quay lại biến trước.', '543188b9d548c79f'],
    ['  Quay lại biến trước.\n', '543188b9d548c79f'],
    ['红方先走', '44feedc50a196f9e'],
    ['\t红方先走 ', '44feedc50a196f9e'],
  ])('%j → %s', (text, hash) => {
    expect(commentTtsHash(text)).toBe(hash);
    expect(hash).toHaveLength(COMMENT_TTS_HASH_LEN);
  });
});

describe('speech URLs', () => {
  const version = commentTtsContentVersion(getBookIndex(BOOK));
  it.each([
    ['vi', 7, `bu-ju-ding-shi/vi/bai-007/44feedc50a196f9e.wav`],
    ['zh-Hant', 12, `bu-ju-ding-shi/zh-Hant/bai-012/44feedc50a196f9e.wav`],
  ])('a comment in %s: one name for every language, the language picks the folder', (locale, item, path) => {
    expect(commentTtsSource({ bookKey: BOOK, locale, itemId: item, originalText: ' 红方先走' })).toEqual({ path, version });
  });
  it.each([
    ['a book without speech', 'vkr', 'vi'],
    ['no book', undefined, 'vi'],
    ['a language without speech', BOOK, 'fr'],
  ])('none for %s', (_name, bookKey, locale) => {
    expect(commentTtsSource({ bookKey, locale, itemId: 1, originalText: '红方先走' })).toBeNull();
  });
  it('downloads from the speech base with the version', async () => {
    cdn.fetch.mockResolvedValue(WAV);
    await fetchTtsBytes('ui/vi/543188b9d548c79f.wav', 3);
    expect(cdn.fetch).toHaveBeenCalledWith('https://localhost:8443/tts/ui/vi/543188b9d548c79f.wav?v=3');
  });
});

describe('download retries', () => {
  it.each([
    ['429', new HttpStatusError(429), [3000, 6000, 9000, 12000, 15000, 18000]],
    ['503', new HttpStatusError(503), [1000, 2000, 4000, 8000, 15000, 15000]],
    ['offline', new TypeError('Failed to fetch'), [1000, 2000, 4000, 8000, 15000, 15000]],
  ])('%s is retried six times on the schedule, then fails', async (_name, failure, waits) => {
    cdn.fetch.mockRejectedValue(failure);
    const seen: number[] = [];
    const wait = async (ms: number) => void seen.push(ms);
    const result = await ensureCommentTtsCached('a/vi/bai-001/x.wav', 'x', 1, wait);
    expect(result).toBe('error');
    expect(seen).toEqual(waits);
    expect(cdn.fetch).toHaveBeenCalledTimes(7);
  });

  it('waits in real time between attempts and stops retrying on success', async () => {
    vi.useFakeTimers();
    cdn.fetch.mockRejectedValueOnce(new HttpStatusError(429)).mockRejectedValueOnce(new HttpStatusError(502)).mockResolvedValue(WAV);
    const done = fetchTtsBytes('a/vi/bai-001/y.wav', 1);
    await vi.advanceTimersByTimeAsync(2999);
    expect(cdn.fetch).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(cdn.fetch).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(2000); // retry 1 of a 502: 2 s
    expect(cdn.fetch).toHaveBeenCalledTimes(3);
    await expect(done).resolves.toBe(WAV);
  });

  it.each([
    ['404 is missing, never retried', new HttpStatusError(404), 'missing'],
    ['500 is an error, never retried', new HttpStatusError(500), 'error'],
  ])('%s', async (_name, failure, result) => {
    cdn.fetch.mockRejectedValue(failure);
    expect(await ensureCommentTtsCached('a/vi/bai-001/z.wav', 'z', 1, async () => undefined)).toBe(result);
    expect(cdn.fetch).toHaveBeenCalledTimes(1);
  });

  it('keeps a clip for the run and shares a download in flight', async () => {
    cdn.fetch.mockResolvedValue(WAV);
    expect(await Promise.all([ensureCommentTtsCached('p.wav', 'h', 2), ensureCommentTtsCached('p.wav', 'h', 2)])).toEqual(['fetched', 'fetched']);
    expect(await ensureCommentTtsCached('p.wav', 'h', 2)).toBe('cached');
    expect(cdn.fetch).toHaveBeenCalledTimes(1);
  });

  it.each([
    [429, 20, 45_000],
    [503, 20, 15_000],
  ])('the wait after a %i never exceeds its cap', (status, n, ms) => {
    expect(ttsRetryDelayMs(Object.assign(new Error(), { status }) as never, n)).toBe(ms);
  });
});

describe('playing', () => {
  const comment = (text: string) => ({ bookKey: BOOK, locale: 'vi', itemId: 1, originalText: text });
  const flush = () => vi.advanceTimersByTimeAsync(0);

  it('plays the clip from memory to its reported end', async () => {
    vi.useFakeTimers();
    cdn.fetch.mockResolvedValue(WAV);
    const done = playCommentTts({ ...comment('红方先走'), rate: 1.25 });
    await flush();
    expect(players).toHaveLength(1);
    expect(players[0].url).toMatch(/^blob:/);
    expect(players[0].playbackRate).toBe(1.25);
    players[0].finish();
    await expect(done).resolves.toBe(true);
    // the second time from memory
    const again = playCommentTts(comment('红方先走'));
    await flush();
    expect(cdn.fetch).toHaveBeenCalledTimes(1);
    expect(players[1].url).toBe(players[0].url);
    players[1].finish();
    await expect(again).resolves.toBe(true);
  });

  it('keeps the most recent clips; a dropped clip stays playable until its playback ends', async () => {
    vi.useFakeTimers();
    cdn.fetch.mockResolvedValue(WAV);
    const revoked = vi.spyOn(URL, 'revokeObjectURL');
    const playing = playCommentTts(comment('clip 0'));
    await flush();
    const url = players[0].url;
    // more clips than the cache keeps, while the first one still plays
    for (let i = 1; i <= TTS_CLIPS_KEPT; i++) await ensureCommentTtsCached(`${BOOK}/vi/more-${i}.wav`, '', 1);
    expect(revoked).not.toHaveBeenCalledWith(url);
    players[0].finish();
    await expect(playing).resolves.toBe(true);
    expect(revoked).toHaveBeenCalledWith(url);
    // the next clips dropped are released at once, and a dropped clip is downloaded again when asked for
    await ensureCommentTtsCached(`${BOOK}/vi/more-${TTS_CLIPS_KEPT + 1}.wav`, '', 1);
    expect(revoked).toHaveBeenCalledTimes(2);
    const calls = cdn.fetch.mock.calls.length;
    const again = playCommentTts(comment('clip 0'));
    await flush();
    expect(cdn.fetch).toHaveBeenCalledTimes(calls + 1);
    players[1].finish();
    await expect(again).resolves.toBe(true);
    revoked.mockRestore();
  });

  it('only the last of two quick requests is heard', async () => {
    vi.useFakeTimers();
    let release: (b: Uint8Array) => void = () => undefined;
    cdn.fetch.mockImplementationOnce(() => new Promise((r) => (release = r))).mockResolvedValue(WAV);
    const first = playCommentTts(comment('一'));
    await flush();
    const second = playCommentTts(comment('二'));
    await flush();
    release(WAV);
    await flush();
    expect(players).toHaveLength(1);
    expect(await first).toBe(false);
    players[0].finish();
    expect(await second).toBe(true);
  });

  it.each([
    ['at rate 1', 1, 2000 + 400],
    ['at rate 2', 2, 1000 + 400],
  ])('a player that never reports its end is cut by the guard %s', async (_name, rate, guardMs) => {
    vi.useFakeTimers();
    cdn.fetch.mockResolvedValue(WAV);
    let result: boolean | null = null;
    void playCommentTts({ ...comment('三'), rate }).then((r) => (result = r));
    await flush();
    players[0].report(0, 2);
    await vi.advanceTimersByTimeAsync(guardMs - 1);
    expect(result).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(result).toBe(true);
  });

  it('a rate change under way moves the guard', async () => {
    vi.useFakeTimers();
    cdn.fetch.mockResolvedValue(WAV);
    let result: boolean | null = null;
    void playCommentTts(comment('四')).then((r) => (result = r));
    await flush();
    players[0].report(0, 10);
    setLiveCommentTtsRate(2);
    expect(players[0].playbackRate).toBe(2);
    players[0].report(4); // 6 s left at 2x: 3 s + slack
    await vi.advanceTimersByTimeAsync(3399);
    expect(result).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(result).toBe(true);
  });

  it('counts a player stopped within 0.08 s of the end as finished, and cuts any at 90 s', async () => {
    vi.useFakeTimers();
    cdn.fetch.mockResolvedValue(WAV);
    const near = playCommentTts(comment('五'));
    await flush();
    players[0].currentTime = 1.95;
    players[0].duration = 2;
    players[0].paused = true;
    await vi.advanceTimersByTimeAsync(200);
    await expect(near).resolves.toBe(true);
    let result: boolean | null = null;
    void playCommentTts(comment('六')).then((r) => (result = r));
    await flush();
    await vi.advanceTimersByTimeAsync(89_999);
    expect(result).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(result).toBe(true);
  });

  it('a stop ends the playback as not heard; a playback handle stops only itself', async () => {
    vi.useFakeTimers();
    cdn.fetch.mockResolvedValue(WAV);
    const a = startCommentTts(comment('七'));
    await flush();
    const b = startCommentTts(comment('八'));
    await flush();
    expect(await a.done).toBe(false);
    expect(players[0].pauses).toBeGreaterThan(0);
    a.stop(); // the older handle leaves the newer playback alone
    expect(players[1].pauses).toBe(0);
    b.stop();
    expect(await b.done).toBe(false);
    expect(players[1].pauses).toBe(1);
  });

  it('a player that fails to start gives false', async () => {
    vi.useFakeTimers();
    cdn.fetch.mockResolvedValue(WAV);
    setSpeechPlayerFactory((url) => Object.assign(new FakeSpeechPlayer(url), { playError: new Error('NotAllowedError') }));
    await expect(playCommentTts(comment('九'))).resolves.toBe(false);
  });

  it.each([
    ['Vietnamese with sounds on', 'vi', true, 1],
    ['English', 'en', true, 0],
    ['sounds off', 'vi', false, 0],
  ])('interface phrases: %s', async (_name, locale, sound, downloads) => {
    vi.useFakeTimers();
    useFeedbackPreferenceStore.setState({ soundEnabled: sound });
    cdn.fetch.mockResolvedValue(WAV);
    const done = playUiTts({ locale, originalText: 'Quay lại biến trước.' });
    await flush();
    players[0]?.finish();
    expect(await done).toBe(downloads === 1);
    expect(cdn.fetch.mock.calls.map((c) => c[0])).toEqual(
      downloads ? ['https://localhost:8443/tts/ui/vi/543188b9d548c79f.wav?v=3'] : [],
    );
  });
});
