// A stand-in for the desktop host's blob store behind the bridge globals: bodies stored under ids and
// read out in Base64 chunks with the host's chunk rules (`http_read_cdn_chunk`), plus a scriptable
// `http_get_bytes`. For tests of code that reads host blobs.

/** The host's chunk size in bytes. */
export const CHUNK = 49152;

export class FakeBlobHost {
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

/** A recognisable byte pattern of length n. */
export function pattern(n: number): Uint8Array {
  const out = new Uint8Array(n);
  for (let i = 0; i < n; i++) out[i] = (i * 131 + 7) % 251;
  return out;
}
