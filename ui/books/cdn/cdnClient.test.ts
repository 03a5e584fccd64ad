import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  HttpStatusError,
  decodeBase64,
  errorMessage,
  fetchCdnBytes,
  readHostBlob,
} from './cdnClient';

// A stand-in for the host: a blob store with the host's chunk rules, behind the bridge globals.
const CHUNK = 49152;
class FakeHost {
  blobs = new Map<number, Uint8Array>();
  nextId = 1;
  calls: Array<{ name: string; args: Record<string, unknown> }> = [];
  getBytes: (args: Record<string, unknown>) => Promise<unknown> = async () => ({ id: 0, total: 0 });
  chunkOverride: ((args: Record<string, unknown>) => Promise<unknown>) | null = null;

  store(bytes: Uint8Array): { id: number; total: number } {
    if (bytes.length === 0) return { id: 0, total: 0 };
    const id = this.nextId++;
    this.blobs.set(id, bytes);
    return { id, total: bytes.length };
  }

  readChunk(id: number, offset: number): string {
    const blob = this.blobs.get(id);
    if (!blob) return '';
    if (offset >= blob.length) {
      this.blobs.delete(id);
      return '';
    }
    const end = Math.min(blob.length, offset + CHUNK);
    if (offset + CHUNK >= blob.length) this.blobs.delete(id);
    return Buffer.from(blob.subarray(offset, end)).toString('base64');
  }

  install(): void {
    window.__BRENQUIST__ = {};
    window.__BRENQUIST_IPC__ = {
      invoke: async (name: string, args: Record<string, unknown>) => {
        this.calls.push({ name, args });
        if (name === 'http_get_bytes') return this.getBytes(args);
        if (name === 'http_read_cdn_chunk') {
          if (this.chunkOverride) return this.chunkOverride(args);
          return this.readChunk(args.id as number, args.offset as number);
        }
        throw `unknown command ${name}`;
      },
      listen: async () => 1,
      unlisten: async () => undefined,
    };
  }
}

function pattern(n: number): Uint8Array {
  const out = new Uint8Array(n);
  for (let i = 0; i < n; i++) out[i] = (i * 131 + 7) % 251;
  return out;
}

let host: FakeHost;
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  host = new FakeHost();
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  delete window.__BRENQUIST__;
  delete window.__BRENQUIST_IPC__;
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('decodeBase64', () => {
  it.each([
    ['', []],
    ['Zg==', [102]],
    ['Zm8=', [102, 111]],
    ['Zm9v', [102, 111, 111]],
    ['+/+/', [0xfb, 0xff, 0xbf]],
    ['AP8=', [0, 255]],
  ])('%s', (text, bytes) => {
    expect(Array.from(decodeBase64(text))).toEqual(bytes);
  });
});

describe('readHostBlob', () => {
  beforeEach(() => host.install());

  it.each([
    [null],
    [undefined],
    ['{"id":1,"total":3}'],
    [{ id: '1', total: 3 }],
    [{ id: 1, total: '3' }],
    [{ id: 1 }],
    [{ total: 3 }],
    [{ id: 1, total: -1 }],
    [{ id: 1, total: 1.5 }],
    [{ id: 1, total: Number.NaN }],
    [{ id: 1, total: Number.POSITIVE_INFINITY }],
  ])('refuses the malformed handle %j', async (handle) => {
    await expect(readHostBlob(handle)).rejects.toThrow('Unexpected binary CDN response');
    expect(host.calls).toHaveLength(0);
  });

  it('returns empty bytes for total 0 without a chunk call', async () => {
    expect((await readHostBlob({ id: 0, total: 0 })).length).toBe(0);
    expect(host.calls).toHaveLength(0);
  });

  it.each([
    [1, 1],
    [49152, 1],
    [49153, 2],
    [200000, 5],
  ])('reads %i bytes in %i chunk(s) with growing offsets', async (size, chunks) => {
    const bytes = pattern(size);
    const handle = host.store(bytes);
    const got = await readHostBlob(handle);
    expect(got).toEqual(bytes);
    const offsets = host.calls.map((c) => c.args.offset);
    expect(offsets).toEqual(Array.from({ length: chunks }, (_, i) => i * CHUNK));
    expect(host.blobs.size).toBe(0);
  });

  it.each([
    ['an empty reply', ''],
    ['a reply that is not a string', 42],
    ['a reply that decodes to nothing', ' '],
  ])('fails on %s with "CDN response truncated"', async (_name, reply) => {
    host.chunkOverride = async () => reply;
    await expect(readHostBlob({ id: 5, total: 10 })).rejects.toThrow('CDN response truncated');
  });

  it('fails when a chunk decodes to more bytes than remain', async () => {
    host.chunkOverride = async () => Buffer.from(pattern(4)).toString('base64');
    await expect(readHostBlob({ id: 5, total: 3 })).rejects.toThrow('CDN response truncated');
  });

  it('fails when the store lost the entry half-way', async () => {
    const handle = host.store(pattern(60000));
    host.chunkOverride = async (args) => {
      if ((args.offset as number) > 0) return '';
      return host.readChunk(args.id as number, 0);
    };
    await expect(readHostBlob(handle)).rejects.toThrow('CDN response truncated');
  });

  it('gives up on a chunk call after 25 s with "HTTP timeout"', async () => {
    vi.useFakeTimers();
    host.chunkOverride = () => new Promise(() => undefined);
    const pending = readHostBlob({ id: 1, total: 10 });
    const check = expect(pending).rejects.toThrow('HTTP timeout');
    await vi.advanceTimersByTimeAsync(24_999);
    await vi.advanceTimersByTimeAsync(1);
    await check;
  });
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
