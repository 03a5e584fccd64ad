import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CHUNK, FakeBlobHost, pattern } from '../testing/fakeBlobHost';
import { decodeBase64, readHostBlob } from './blob';

let host: FakeBlobHost;

beforeEach(() => {
  host = new FakeBlobHost();
});

afterEach(() => {
  delete window.__BRENQUIST__;
  delete window.__BRENQUIST_IPC__;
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
