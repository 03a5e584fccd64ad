// @vitest-environment node
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as paths from './dataPaths';
import {
  DataFetchError,
  fetchEncryptedBytes,
  isNotFoundError,
  isOfflineError,
  isRetryableDataError,
  loadEncryptedCuc,
  pathnameOf,
  peekEncryptedCuc,
  RECORDS_KEPT,
  resetDataCachesForTests,
  resolveDataBaseUrl,
  signDataRequest,
} from './dataLoader';
import { encryptDataPayload } from './payload';
import { deferred } from '../../shell/testing/deferred';

const remote = vi.hoisted(() => ({ base: 'https://localhost:8443/data', calls: 0 }));
vi.mock('../../shell/remote/remoteConfig', () => ({
  fetchDataCdnBaseUrl: async () => {
    remote.calls++;
    return remote.base;
  },
}));

const cdn = vi.hoisted(() => ({
  fetch: vi.fn<(url: string, headers?: Record<string, string>) => Promise<Uint8Array>>(),
}));
vi.mock('./cdnClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./cdnClient')>()),
  fetchCdnBytes: (url: string, headers?: Record<string, string>) => cdn.fetch(url, headers),
}));

interface PathCase {
  content: string;
  call: [string, ...(string | number)[]];
  version: number | string | null;
  request: string;
}
const table = JSON.parse(
  readFileSync(fileURLToPath(new URL('../../../tests/data/content-paths.json', import.meta.url)), 'utf8'),
) as { dataBase: string; speechBase: string; cases: PathCase[] };

const identity = (json: unknown) => json;

beforeEach(() => {
  resetDataCachesForTests();
  cdn.fetch.mockReset();
  remote.base = 'https://localhost:8443/data';
  remote.calls = 0;
});
afterEach(() => resetDataCachesForTests());

describe('content paths shared with the data server', () => {
  it.each(table.cases)('$content', ({ call: [fn, ...args], version, request }) => {
    const build = (paths as unknown as Record<string, (...a: unknown[]) => string>)[fn];
    const relative = build(...args);
    const base = request.startsWith(`${table.speechBase}/`) ? table.speechBase : table.dataBase;
    expect(paths.versionedDataUrl(base, relative, version)).toBe(request);
    expect(paths.versionedDataUrl(`https://cdn.example${base}`, relative, version)).toBe(`https://cdn.example${request}`);
  });

  it('gives each book kind its folder and unit', () => {
    const cases: Array<[string, string, paths.ItemUnitKey]> = [
      ['vkr', 'tolvaren', 'cuc'],
      ['qtb:5-6', 'quat-trung-bi/quyen-5-6', 'cuc'],
      ['sat-pha:lien-tuong-sat', 'sat-pha/lien-tuong-sat', 'bai'],
      ['bu-ju-ding-shi', 'bu-ju-ding-shi', 'bai'],
    ];
    for (const [key, dir, unit] of cases) {
      expect(paths.bookDataDir(key)).toBe(dir);
      expect(paths.itemUnit(key)).toBe(unit);
    }
  });
});

describe('content versions', () => {
  it.each([
    [{ dataVersion: 8, commentVersion: 4, ttsVersion: 21 }, 8, 4, 21],
    [{ dataVersion: 3, commentVersion: 5 }, 3, 5, 5],
    [{ dataVersion: 1 }, 1, 1, 1],
    [{ dataVersion: 0, commentVersion: '' }, 0, '', ''],
    [{}, undefined, undefined, undefined],
  ])('%o', (versions, item, comment, tts) => {
    expect(paths.itemContentVersion(versions)).toBe(item);
    expect(paths.commentContentVersion(versions)).toBe(comment);
    expect(paths.commentTtsContentVersion(versions)).toBe(tts);
  });

  it('leaves the query out only without a version', () => {
    expect(paths.versionedDataUrl('B', 'x.enc', undefined)).toBe('B/x.enc');
    expect(paths.versionedDataUrl('B', 'x.enc', null)).toBe('B/x.enc');
    expect(paths.versionedDataUrl('B', 'x.enc', 0)).toBe('B/x.enc?v=0');
    expect(paths.versionedDataUrl('B', 'uiline.wav', paths.UI_TTS_VERSION)).toBe('B/uiline.wav?v=3');
  });
});

describe('failure classification', () => {
  const url = 'https://localhost:8443/data/tolvaren/cuc-07.enc?v=3';
  it.each([
    ['HTTP 404 Not Found; window: HTTP 404', false, 404, true, false],
    ['CDN request failed: Timeout was reached; window: HTTP timeout', true, undefined, false, true],
    ['CDN request failed: Could not connect; window: HTTP 404', false, 404, true, false],
    ['HTTP 503 Service Unavailable; window: HTTP 502', false, 503, false, true],
    ['HTTP 429 Too Many Requests', false, 429, false, true],
    ['HTTP 500 Internal Server Error; window: Failed to fetch', false, 500, false, false],
    ['host not allowed: evil.example; window: Failed to fetch', true, undefined, false, true],
  ])('%s', async (message, offline, status, notFound, retryable) => {
    cdn.fetch.mockRejectedValueOnce(new Error(message));
    const error = await fetchEncryptedBytes('tolvaren/cuc-07.enc', 3).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(DataFetchError);
    const e = error as DataFetchError;
    expect(e.name).toBe('DataFetchError');
    expect(e.offline).toBe(offline);
    expect(e.status).toBe(status);
    expect(e.message).toBe(
      status === undefined
        ? `Failed to fetch encrypted data from ${url}: ${message}. If this is a browser, the R2 bucket needs CORS (Access-Control-Allow-Origin).`
        : `Failed to fetch encrypted data ${url}: ${status}`,
    );
    expect([isOfflineError(e), isNotFoundError(e), isRetryableDataError(e)]).toEqual([offline, notFound, retryable]);
  });

  it('answers false for anything that is not a download failure', () => {
    for (const value of [new Error('HTTP 404'), { offline: true }, null, 'offline']) {
      expect([isOfflineError(value), isNotFoundError(value), isRetryableDataError(value)]).toEqual([false, false, false]);
    }
  });
});

describe('downloads and the record cache', () => {
  it('resolves the base once, drops one trailing slash and sends no signing headers', async () => {
    remote.base = 'https://localhost:8443/data/';
    cdn.fetch.mockResolvedValue(encryptDataPayload('{"id":1}'));
    await fetchEncryptedBytes('tolvaren/cuc-01.enc', 3);
    await fetchEncryptedBytes('tolvaren/cuc-02.enc', 3);
    expect(remote.calls).toBe(1);
    expect(await resolveDataBaseUrl()).toBe('https://localhost:8443/data');
    expect(cdn.fetch.mock.calls).toEqual([
      ['https://localhost:8443/data/tolvaren/cuc-01.enc?v=3', undefined],
      ['https://localhost:8443/data/tolvaren/cuc-02.enc?v=3', undefined],
    ]);
  });

  it('shares one download between simultaneous loads of a path, whatever their versions', async () => {
    const pending = deferred<Uint8Array>();
    cdn.fetch.mockReturnValueOnce(pending.promise);
    const a = loadEncryptedCuc('tolvaren/cuc-07.enc', 3, identity);
    const b = loadEncryptedCuc('tolvaren/cuc-07.enc', 4, identity);
    await vi.waitFor(() => expect(cdn.fetch).toHaveBeenCalledTimes(1));
    pending.resolve(encryptDataPayload('{"id":7}'));
    expect(await a).toEqual({ id: 7 });
    expect(await b).toEqual({ id: 7 });
    expect(cdn.fetch).toHaveBeenCalledTimes(1);
    expect(cdn.fetch.mock.calls[0][0]).toMatch(/cuc-07\.enc\?v=3$/);
  });

  it('caches a record per path and version, and peeks without downloading', async () => {
    cdn.fetch.mockImplementation(async (url) => encryptDataPayload(JSON.stringify({ url })));
    expect(peekEncryptedCuc('tolvaren/cuc-01.enc', 3)).toBeUndefined();
    const first = await loadEncryptedCuc('tolvaren/cuc-01.enc', 3, identity);
    expect(await loadEncryptedCuc('tolvaren/cuc-01.enc', 3, identity)).toBe(first);
    expect(peekEncryptedCuc('tolvaren/cuc-01.enc', 3)).toBe(first);
    expect(peekEncryptedCuc('tolvaren/cuc-01.enc', 4)).toBeUndefined();
    const unversioned = await loadEncryptedCuc('tolvaren/cuc-01.enc', undefined, identity);
    expect(unversioned).toEqual({ url: 'https://localhost:8443/data/tolvaren/cuc-01.enc' });
    expect(cdn.fetch).toHaveBeenCalledTimes(2);
  });

  it('keeps the most recently read records only; a dropped one is downloaded again', async () => {
    cdn.fetch.mockImplementation(async (url) => encryptDataPayload(JSON.stringify({ url })));
    const path = (n: number) => `shi-qing-ya-qu/cuc-${n}.enc`;
    for (let n = 0; n < RECORDS_KEPT; n++) await loadEncryptedCuc(path(n), 1, identity);
    await loadEncryptedCuc(path(0), 1, identity); // read again: the most recent now
    await loadEncryptedCuc(path(RECORDS_KEPT), 1, identity);
    expect(peekEncryptedCuc(path(0), 1)).toBeDefined();
    expect(peekEncryptedCuc(path(1), 1)).toBeUndefined();
    expect(peekEncryptedCuc(path(RECORDS_KEPT), 1)).toBeDefined();
    const calls = cdn.fetch.mock.calls.length;
    await loadEncryptedCuc(path(1), 1, identity);
    expect(cdn.fetch).toHaveBeenCalledTimes(calls + 1);
  });

  it('keeps nothing of a failure: a bad download, a damaged payload, bad JSON or a refused record', async () => {
    const damaged = encryptDataPayload('{"id":1}');
    damaged[20] ^= 1;
    const failures: Array<() => Promise<Uint8Array>> = [
      async () => {
        throw new Error('HTTP 503 Service Unavailable');
      },
      async () => damaged,
      async () => encryptDataPayload(''),
      async () => encryptDataPayload('{"id":"not a number"}'),
    ];
    const read = (json: unknown) => {
      if (typeof (json as { id?: unknown }).id !== 'number') throw new Error('not an item record');
      return json;
    };
    for (const failure of failures) {
      cdn.fetch.mockImplementationOnce(failure);
      await expect(loadEncryptedCuc('tolvaren/cuc-05.enc', 3, read)).rejects.toThrow();
      expect(peekEncryptedCuc('tolvaren/cuc-05.enc', 3)).toBeUndefined();
    }
    cdn.fetch.mockResolvedValueOnce(encryptDataPayload('{"id":5}'));
    expect(await loadEncryptedCuc('tolvaren/cuc-05.enc', 3, read)).toEqual({ id: 5 });
    expect(cdn.fetch).toHaveBeenCalledTimes(failures.length + 1);
  });

  it('parses the payload as JSON and never runs it', async () => {
    cdn.fetch.mockResolvedValueOnce(encryptDataPayload('(globalThis.__ran = true)'));
    await expect(loadEncryptedCuc('tolvaren/cuc-06.enc', 3, identity)).rejects.toThrow(SyntaxError);
    expect((globalThis as { __ran?: boolean }).__ran).toBeUndefined();
  });
});

describe('request signing', () => {
  it('is off without a signing module', () => {
    expect(signDataRequest('https://localhost:8443/data/tolvaren/cuc-01.enc?v=3')).toBeNull();
  });

  it('signs the path and time with a module, and falls back to none when it throws', () => {
    const seen: string[][] = [];
    const module = { sign: (p: string, ts: string) => (seen.push([p, ts]), 'sig') };
    expect(signDataRequest('https://h.example/data/a/bai-001.enc?v=1#x', module, 1_700_000_000_999)).toEqual({
      'x-vkr-v': '1',
      'x-vkr-ts': '1700000000',
      'x-vkr-sig': 'sig',
    });
    expect(seen).toEqual([['/data/a/bai-001.enc', '1700000000']]);
    const broken = { sign: () => { throw new Error('no key'); } };
    expect(signDataRequest('https://h.example/x', broken)).toBeNull();
  });

  it.each([
    ['https://h.example/data/x.enc?v=1', '/data/x.enc'],
    ['http://h.example:8443/a/b#frag', '/a/b'],
    ['/already/a/path?q', '/already/a/path'],
    ['https://h.example', ''],
  ])('pathnameOf %s', (url, path) => expect(pathnameOf(url)).toBe(path));
});
