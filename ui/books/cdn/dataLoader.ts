// Downloads of enciphered content (book games, opening games, comment sets) from the data server:
// the data base URL resolved once, one shared download per path while it is in flight, the record cache
// (the most recent records),
// and the classification of failures into offline, missing (404) and other.

import { LruMap } from '../../shell/memory/lruMap';
import { fetchDataCdnBaseUrl } from '../../shell/remote/remoteConfig';
import { errorMessage, fetchCdnBytes } from './cdnClient';
import { type ContentVersion, versionedDataUrl } from './dataPaths';
import { decryptDataJson } from './payload';

/** A failed content download: `offline` when no HTTP status could be read, else `status`. */
export class DataFetchError extends Error {
  readonly offline: boolean;
  readonly status?: number;
  constructor(message: string, offline: boolean, status?: number) {
    super(message);
    this.name = 'DataFetchError';
    this.offline = offline;
    if (status !== undefined) this.status = status;
  }
}

export const isOfflineError = (error: unknown): boolean => error instanceof DataFetchError && error.offline;
export const isNotFoundError = (error: unknown): boolean => error instanceof DataFetchError && error.status === 404;
const RETRYABLE_STATUSES = new Set([429, 502, 503, 504]);
/** Offline or 429/502/503/504; only speech downloads retry. */
export const isRetryableDataError = (error: unknown): boolean =>
  error instanceof DataFetchError && (error.offline || (error.status !== undefined && RETRYABLE_STATUSES.has(error.status)));

/** Turns a download failure into a `DataFetchError`; the first "HTTP NNN" in the message is the status. */
export function dataFetchErrorOf(url: string, failure: unknown): DataFetchError {
  const message = errorMessage(failure);
  const match = /HTTP (\d{3})/.exec(message);
  if (match) {
    const status = Number(match[1]);
    return new DataFetchError(`Failed to fetch encrypted data ${url}: ${status}`, false, status);
  }
  return new DataFetchError(
    `Failed to fetch encrypted data from ${url}: ${message}. If this is a browser, the R2 bucket needs CORS (Access-Control-Allow-Origin).`,
    true,
  );
}

/** A platform's request-signing module; the desktop build has none. */
export interface DataAuthModule {
  sign(pathname: string, timestamp: string): string;
}

/** The URL's path: scheme and host removed, then everything from the first "?" or "#". */
export function pathnameOf(url: string): string {
  let rest = url.replace(/^https?:\/\/[^/]*/, '');
  const cut = rest.search(/[?#]/);
  if (cut >= 0) rest = rest.slice(0, cut);
  return rest;
}

/** Signing headers for a content request, or null: the desktop build passes no module and sends none. */
export function signDataRequest(
  url: string,
  dataAuth: DataAuthModule | null = null,
  nowMs: number = Date.now(),
): Record<string, string> | null {
  if (!dataAuth) return null;
  try {
    const ts = String(Math.floor(nowMs / 1000));
    return { 'x-vkr-v': '1', 'x-vkr-ts': ts, 'x-vkr-sig': dataAuth.sign(pathnameOf(url), ts) };
  } catch {
    return null;
  }
}

let baseUrl: Promise<string> | null = null;

/** The data base URL (remote value or the built-in one, one trailing "/" removed), resolved once per run. */
export function resolveDataBaseUrl(): Promise<string> {
  baseUrl ??= fetchDataCdnBaseUrl().then((url) => (url.endsWith('/') ? url.slice(0, -1) : url));
  return baseUrl;
}

const inFlight = new Map<string, Promise<Uint8Array>>();
/** Records kept for the run: the most recently read ones, enough for a book's games read back and forth. */
export const RECORDS_KEPT = 48;
const records = new LruMap<string, unknown>(RECORDS_KEPT);

/**
 * The payload bytes of `path`. A download of the same path in flight is shared, whatever version it was
 * asked with; the entry goes as soon as it settles, so a failure is never kept.
 */
export function fetchEncryptedBytes(path: string, version: ContentVersion): Promise<Uint8Array> {
  const pending = inFlight.get(path);
  if (pending) return pending;
  const download = (async () => {
    const url = versionedDataUrl(await resolveDataBaseUrl(), path, version);
    try {
      return await fetchCdnBytes(url, signDataRequest(url) ?? undefined);
    } catch (failure) {
      throw dataFetchErrorOf(url, failure);
    }
  })();
  inFlight.set(path, download);
  const settle = () => {
    if (inFlight.get(path) === download) inFlight.delete(path);
  };
  download.then(settle, settle);
  return download;
}

const recordKey = (path: string, version: ContentVersion) => (version == null ? path : `${path}#${version}`);

/**
 * The record of an enciphered file: downloaded, deciphered, parsed as JSON (never evaluated) and given to
 * `read`, which checks its shape and returns the record or throws. The record is cached under its path
 * and version; any failure propagates and nothing is cached.
 */
export async function loadEncryptedCuc<T>(path: string, version: ContentVersion, read: (json: unknown) => T): Promise<T> {
  const key = recordKey(path, version);
  if (records.has(key)) return records.get(key) as T;
  const bytes = await fetchEncryptedBytes(path, version);
  const record = read(JSON.parse(decryptDataJson(bytes)) as unknown);
  records.set(key, record);
  return record;
}

/** The cached record of `path` at `version`, or undefined; never downloads. */
export function peekEncryptedCuc<T>(path: string, version: ContentVersion): T | undefined {
  return records.peek(recordKey(path, version)) as T | undefined;
}

/** Forgets the resolved base URL, the records and the downloads in flight (tests only). */
export function resetDataCachesForTests(): void {
  baseUrl = null;
  inFlight.clear();
  records.clear();
}
