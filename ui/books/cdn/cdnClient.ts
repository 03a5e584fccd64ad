// Binary downloads for content (book items, opening games, comment sets, speech clips).
//
// Inside the desktop host the host downloads the body (`http_get_bytes`, allow-listed https only) into its
// blob store and the interface reads it out in Base64 chunks (`http_read_cdn_chunk`). When that fails,
// the web view's own fetch is tried once. Outside the host only the web view's fetch is used.

import { invoke } from '../../shell/bridge/host';
import { isHostRuntime, raceTimeout } from '../../shell/persistence';

/** Limit on each host call (above the host's own 20 s request limit). */
export const HOST_CALL_TIMEOUT_MS = 25_000;
/** Limit on the web view's wait for the response status and headers. */
export const WEBVIEW_RESPONSE_TIMEOUT_MS = 15_000;
export const HTTP_TIMEOUT_MESSAGE = 'HTTP timeout';
export const UNEXPECTED_BLOB_MESSAGE = 'Unexpected binary CDN response';
export const TRUNCATED_MESSAGE = 'CDN response truncated';

/** The host's blob handle {id, total}; {id: 0, total: 0} is an empty body. */
export interface CdnDownload {
  id: number;
  total: number;
}

/** A web-view response whose status was not ok; `status` carries the number. */
export class HttpStatusError extends Error {
  readonly status: number;
  constructor(status: number) {
    super(`HTTP ${status}`);
    this.name = 'HttpStatusError';
    this.status = status;
  }
}

/** The message of any thrown value: a string itself, an error's message, an object's `message`, else its string form. */
export function errorMessage(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.message;
  if (value != null && typeof value === 'object' && 'message' in value) {
    return String((value as { message: unknown }).message);
  }
  return String(value);
}

/** Standard Base64 through the web view's own decoder, one byte per decoded character. */
export function decodeBase64(text: string): Uint8Array {
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i) & 0xff;
  return out;
}

function isHandle(value: unknown): value is CdnDownload {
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

async function fetchViaHost(url: string, headers: Record<string, string> | undefined): Promise<Uint8Array> {
  const handle = await raceTimeout(
    invoke<unknown>('http_get_bytes', { url, headers: headers ?? {} }),
    HOST_CALL_TIMEOUT_MS,
    HTTP_TIMEOUT_MESSAGE,
  );
  return readHostBlob(handle);
}

function isAbort(error: unknown): boolean {
  return error != null && typeof error === 'object' && (error as { name?: unknown }).name === 'AbortError';
}

/** The web view's own fetch: 15 s for the response, then the body without a further limit. */
export async function fetchViaWebView(url: string, headers?: Record<string, string>): Promise<Uint8Array> {
  const controller = new AbortController();
  try {
    let response: Response;
    try {
      response = await raceTimeout(
        fetch(url, { headers: headers ?? {}, signal: controller.signal }),
        WEBVIEW_RESPONSE_TIMEOUT_MS,
        HTTP_TIMEOUT_MESSAGE,
      );
    } catch (error) {
      if (isAbort(error)) throw new Error(HTTP_TIMEOUT_MESSAGE);
      throw error;
    }
    if (!response.ok) throw new HttpStatusError(response.status);
    try {
      return new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      if (isAbort(error)) throw new Error(HTTP_TIMEOUT_MESSAGE);
      throw error;
    }
  } finally {
    // Whatever the outcome, nothing of this request goes on in the background.
    controller.abort();
  }
}

/**
 * The one entry point for binary content downloads. Inside the host: the host path, then once the web
 * view's fetch; when both fail the error reads "<host message>; window: <web-view message>".
 */
export async function fetchCdnBytes(url: string, headers?: Record<string, string>): Promise<Uint8Array> {
  if (!isHostRuntime()) return fetchViaWebView(url, headers);
  let hostError: unknown;
  try {
    return await fetchViaHost(url, headers);
  } catch (error) {
    hostError = error;
  }
  try {
    return await fetchViaWebView(url, headers);
  } catch (windowError) {
    throw new Error(`${errorMessage(hostError)}; window: ${errorMessage(windowError)}`);
  }
}
