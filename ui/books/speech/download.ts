// Downloads of speech clips (plain WAV, not enciphered) from the speech base, retried while the failure
// may pass (offline, 429, 502, 503, 504), and kept in memory as playable blob addresses: the most recently
// used clips, an address the cache drops being released once no playback holds it.

import { LruMap } from '../../shell/memory/lruMap';
import { ttsCdnBaseUrl } from '../../shell/remote/dataOrigin';
import {
  DataFetchError,
  errorMessage,
  fetchCdnBytes,
  isNotFoundError,
  isRetryableDataError,
  resolveDataBaseUrl,
  signDataRequest,
  versionedDataUrl,
  type ContentVersion,
} from '../cdn';

/** At most this many retries after the first attempt. */
export const TTS_MAX_RETRIES = 6;

/** The wait before retry `n` (from 0): slower and linear for 429, doubling otherwise. */
export function ttsRetryDelayMs(error: DataFetchError, n: number): number {
  if (error.status === 429) return Math.min(45_000, 3_000 * (n + 1));
  return Math.min(15_000, 1_000 * 2 ** n);
}

export type Wait = (ms: number) => Promise<void>;
const sleep: Wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let ttsBase: Promise<string> | null = null;
/** The speech base: the data base with "/data" turned into "/tts"; resolved once per run. */
export function resolveTtsBaseUrl(): Promise<string> {
  ttsBase ??= resolveDataBaseUrl().then(ttsCdnBaseUrl);
  return ttsBase;
}

export function ttsFetchErrorOf(url: string, failure: unknown): DataFetchError {
  const message = errorMessage(failure);
  const match = /HTTP (\d{3})/.exec(message);
  if (match) return new DataFetchError(`Failed to fetch TTS ${url}: ${match[1]}`, false, Number(match[1]));
  return new DataFetchError(`Failed to fetch TTS from ${url}: ${message}`, true);
}

const inFlight = new Map<string, Promise<Uint8Array>>();

/** The clip's bytes; one download per path in flight (shared whatever the version), retried as above. */
export function fetchTtsBytes(path: string, version: ContentVersion, wait: Wait = sleep): Promise<Uint8Array> {
  const pending = inFlight.get(path);
  if (pending) return pending;
  const download = (async () => {
    const url = versionedDataUrl(await resolveTtsBaseUrl(), path, version);
    for (let retry = 0; ; retry++) {
      try {
        return await fetchCdnBytes(url, signDataRequest(url) ?? undefined);
      } catch (failure) {
        const error = ttsFetchErrorOf(url, failure);
        if (!isRetryableDataError(error) || retry >= TTS_MAX_RETRIES) throw error;
        await wait(ttsRetryDelayMs(error, retry));
      }
    }
  })();
  inFlight.set(path, download);
  const settle = () => {
    if (inFlight.get(path) === download) inFlight.delete(path);
  };
  download.then(settle, settle);
  return download;
}

/** Clips kept: a few games' worth of comments. */
export const TTS_CLIPS_KEPT = 64;
const playing = new Set<string>();
const clips = new LruMap<string, string>(TTS_CLIPS_KEPT, (_, url) => {
  if (!playing.has(url)) URL.revokeObjectURL(url);
});
const cacheKey = (path: string, version: ContentVersion) => (version == null ? path : `${path}?v=${version}`);

/** The playable address of a downloaded clip, if any. */
export function cachedTtsUrl(path: string, version: ContentVersion): string | undefined {
  return clips.get(cacheKey(path, version));
}

/** Whether an address belongs to the clip cache (released only when the cache drops it). */
export function isCachedTtsUrl(url: string): boolean {
  for (const u of clips.values()) if (u === url) return true;
  return false;
}

/** Keeps a clip's address valid while it plays, even when the cache drops it meanwhile. */
export function holdTtsUrl(url: string): void {
  playing.add(url);
}

/** Ends a playback's hold: an address that is no longer cached is released now. */
export function releaseTtsUrl(url: string): void {
  playing.delete(url);
  if (!isCachedTtsUrl(url)) URL.revokeObjectURL(url);
}

export type TtsCacheResult = 'cached' | 'fetched' | 'missing' | 'error';

/** Makes sure the clip is in memory: "cached", "fetched", "missing" (404) or "error". */
export async function ensureCommentTtsCached(
  path: string,
  _hash: string,
  version: ContentVersion,
  wait: Wait = sleep,
): Promise<TtsCacheResult> {
  if (clips.has(cacheKey(path, version))) return 'cached';
  try {
    const bytes = await fetchTtsBytes(path, version, wait);
    const key = cacheKey(path, version);
    if (!clips.has(key)) clips.set(key, URL.createObjectURL(new Blob([bytes as BlobPart], { type: 'audio/wav' })));
    return 'fetched';
  } catch (error) {
    return isNotFoundError(error) ? 'missing' : 'error';
  }
}

/** Forgets the speech base, the clips and the downloads in flight (tests only). */
export function resetTtsCachesForTests(): void {
  ttsBase = null;
  inFlight.clear();
  clips.clear();
  playing.clear();
}
