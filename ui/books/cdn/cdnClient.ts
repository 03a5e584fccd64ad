// Binary downloads for content (book items, opening games, comment sets, speech clips).
//
// Inside the desktop host the host downloads the body (`http_get_bytes`, allow-listed https only) into its
// blob store and the interface reads it out in Base64 chunks (`http_read_cdn_chunk`). When that fails,
// the web view's own fetch is tried once. Outside the host only the web view's fetch is used.

import { invoke } from '../../shell/bridge/host';
import { HOST_CALL_TIMEOUT_MS, HTTP_TIMEOUT_MESSAGE, readHostBlob, type HostBlobHandle } from '../../shell/bridge/blob';
import { isHostRuntime, raceTimeout } from '../../shell/persistence';

// The host's blob reading lives in the shell's bridge; re-exported for the content code that used it here.
export {
  HOST_CALL_TIMEOUT_MS,
  HTTP_TIMEOUT_MESSAGE,
  TRUNCATED_MESSAGE,
  UNEXPECTED_BLOB_MESSAGE,
  decodeBase64,
  readHostBlob,
} from '../../shell/bridge/blob';
/** The host's blob handle of a download. */
export type CdnDownload = HostBlobHandle;

/** Limit on the web view's wait for the response status and headers. */
export const WEBVIEW_RESPONSE_TIMEOUT_MS = 15_000;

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
      if (isAbort(error)) throw new Error(HTTP_TIMEOUT_MESSAGE, { cause: error });
      throw error;
    }
    if (!response.ok) throw new HttpStatusError(response.status);
    try {
      return new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      if (isAbort(error)) throw new Error(HTTP_TIMEOUT_MESSAGE, { cause: error });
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
    throw new Error(`${errorMessage(hostError)}; window: ${errorMessage(windowError)}`, { cause: windowError });
  }
}
