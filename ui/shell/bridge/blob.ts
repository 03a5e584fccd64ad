// Reading a blob the host holds (a download body, a picture) in Base64 chunks (`http_read_cdn_chunk`).

import { raceTimeout } from '../persistence/raceTimeout';
import { invoke } from './host';

/** Limit on each host call (above the host's own 20 s request limit). */
export const HOST_CALL_TIMEOUT_MS = 25_000;
export const HTTP_TIMEOUT_MESSAGE = 'HTTP timeout';
export const UNEXPECTED_BLOB_MESSAGE = 'Unexpected binary CDN response';
export const TRUNCATED_MESSAGE = 'CDN response truncated';

/** The host's blob handle {id, total}; {id: 0, total: 0} is an empty body. */
export interface HostBlobHandle {
  id: number;
  total: number;
}

/** Standard Base64 through the web view's own decoder, one byte per decoded character. */
export function decodeBase64(text: string): Uint8Array {
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i) & 0xff;
  return out;
}

function isHandle(value: unknown): value is HostBlobHandle {
  if (value == null || typeof value !== 'object') return false;
  const { id, total } = value as { id?: unknown; total?: unknown };
  // Whole numbers only: a fractional or unsafe total cannot size a buffer.
  return typeof id === 'number' && typeof total === 'number' && Number.isSafeInteger(id) &&
    Number.isSafeInteger(total) && total >= 0 && id >= 0;
}

/** Reads a blob handle of the host to its end, one chunk after another. */
export async function readHostBlob(handle: unknown): Promise<Uint8Array> {
  if (!isHandle(handle)) throw new Error(UNEXPECTED_BLOB_MESSAGE);
  const { id, total } = handle;
  if (total === 0) return new Uint8Array(0);
  const out = new Uint8Array(total);
  let offset = 0;
  while (offset < total) {
    const reply = await raceTimeout(
      invoke<unknown>('http_read_cdn_chunk', { id, offset }),
      HOST_CALL_TIMEOUT_MS,
      HTTP_TIMEOUT_MESSAGE,
    );
    if (typeof reply !== 'string' || reply.length === 0) throw new Error(TRUNCATED_MESSAGE);
    const bytes = decodeBase64(reply);
    if (bytes.length === 0 || offset + bytes.length > total) throw new Error(TRUNCATED_MESSAGE);
    out.set(bytes, offset);
    offset += bytes.length;
  }
  return out;
}
