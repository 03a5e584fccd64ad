import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeBlobHost, pattern } from '../../shell/testing/fakeBlobHost';
import { HttpStatusError, errorMessage, fetchCdnBytes } from './cdnClient';

let host: FakeBlobHost;
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  host = new FakeBlobHost();
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  delete window.__BRENQUIST__;
  delete window.__BRENQUIST_IPC__;
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function okResponse(bytes: Uint8Array): Response {
  return new Response(bytes as unknown as BodyInit, { status: 200 });
}

describe('fetchCdnBytes inside the host', () => {
  beforeEach(() => host.install());

  it('downloads through the host and never touches the web view', async () => {
    const bytes = pattern(70000);
    host.getBytes = async () => host.store(bytes);
    const got = await fetchCdnBytes('https://localhost:8443/data/tolvaren/cuc-01.enc?v=3', { 'x-vkr-v': '1' });
    expect(got).toEqual(bytes);
    expect(host.calls[0]).toEqual({
      name: 'http_get_bytes',
      args: { url: 'https://localhost:8443/data/tolvaren/cuc-01.enc?v=3', headers: { 'x-vkr-v': '1' } },
    });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('sends absent headers as an empty object', async () => {
    host.getBytes = async () => ({ id: 0, total: 0 });
    expect((await fetchCdnBytes('https://localhost/x')).length).toBe(0);
    expect(host.calls[0].args).toEqual({ url: 'https://localhost/x', headers: {} });
  });

  it('falls back to the web view once when the host path fails', async () => {
    host.getBytes = async () => Promise.reject('CDN request failed: connection refused');
    fetchMock.mockResolvedValue(okResponse(pattern(10)));
    expect(await fetchCdnBytes('https://localhost/x', { a: 'b' })).toEqual(pattern(10));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe('https://localhost/x');
    expect(init.headers).toEqual({ a: 'b' });
    expect(init.signal).toBeInstanceOf(AbortSignal);
  });

  it('combines both messages when both paths fail', async () => {
    host.getBytes = async () => Promise.reject('HTTP 404 Not Found');
    fetchMock.mockResolvedValue(new Response('no', { status: 404 }));
    await expect(fetchCdnBytes('https://localhost/x')).rejects.toThrow('HTTP 404 Not Found; window: HTTP 404');
  });

  it('combines a truncated host read with a web-view network failure', async () => {
    host.getBytes = async () => ({ id: 9, total: 100 });
    host.chunkOverride = async () => '';
    fetchMock.mockRejectedValue(new TypeError('Failed to fetch'));
    await expect(fetchCdnBytes('https://localhost/x')).rejects.toThrow(
      'CDN response truncated; window: Failed to fetch',
    );
  });

  it('takes a malformed host handle as a host failure', async () => {
    host.getBytes = async () => ({ id: 'x' });
    fetchMock.mockRejectedValue({ message: 'blocked' });
    await expect(fetchCdnBytes('https://localhost/x')).rejects.toThrow(
      'Unexpected binary CDN response; window: blocked',
    );
  });

  it('times the host call out after 25 s, then the web view after 15 s, and aborts the fetch', async () => {
    vi.useFakeTimers();
    host.getBytes = () => new Promise(() => undefined);
    let signal: AbortSignal | undefined;
    fetchMock.mockImplementation((_url: string, init: RequestInit) => {
      signal = init.signal ?? undefined;
      return new Promise(() => undefined);
    });
    const pending = fetchCdnBytes('https://localhost/x');
    const check = expect(pending).rejects.toThrow('HTTP timeout; window: HTTP timeout');
    await vi.advanceTimersByTimeAsync(25_000);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(15_000);
    await check;
    expect(signal?.aborted).toBe(true);
  });
});

describe('fetchCdnBytes outside the host', () => {
  it('uses only the web view', async () => {
    fetchMock.mockResolvedValue(okResponse(pattern(5)));
    expect(await fetchCdnBytes('https://localhost/x')).toEqual(pattern(5));
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('reports a status as "HTTP <n>" with the number attached', async () => {
    fetchMock.mockResolvedValue(new Response('', { status: 503 }));
    const error = await fetchCdnBytes('https://localhost/x').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(HttpStatusError);
    expect((error as HttpStatusError).message).toBe('HTTP 503');
    expect((error as HttpStatusError).status).toBe(503);
  });

  it('turns an abort into "HTTP timeout" and always aborts at the end', async () => {
    let signal: AbortSignal | undefined;
    fetchMock.mockImplementation((_url: string, init: RequestInit) => {
      signal = init.signal ?? undefined;
      return Promise.reject(new DOMException('aborted', 'AbortError'));
    });
    await expect(fetchCdnBytes('https://localhost/x')).rejects.toThrow('HTTP timeout');
    expect(signal?.aborted).toBe(true);
  });
});

describe('errorMessage', () => {
  it.each([
    ['text', 'text'],
    [new Error('boom'), 'boom'],
    [{ message: 'field' }, 'field'],
    [{ message: 7 }, '7'],
    [42, '42'],
    [null, 'null'],
  ])('%j -> %s', (value, expected) => {
    expect(errorMessage(value)).toBe(expected);
  });
});
