// The real host behind the recognition models and flow: the command bridge, its events, the
// browser key-value store for the "models ready" flag, and the chunked read-out of a staged image.

import { hostGlobalPresent, invoke, listen } from '../../shell/bridge/host';
import { storageGetString, storageSetString } from '../../shell/persistence';
import { type RecognitionHost, createRecognitionModels } from './models';

export const recognitionHost: RecognitionHost = {
  invoke: (name, args) => invoke(name, args),
  listen: (event, handler) => listen(event, handler),
  isDesktop: () => {
    try {
      return hostGlobalPresent();
    } catch {
      return false;
    }
  },
  getFlag: (key) => storageGetString(key) ?? null,
  setFlag: (key, value) => storageSetString(key, value),
};

/** The one model manager of the interface. */
export const recognitionModels = createRecognitionModels(recognitionHost);

function base64Bytes(text: string): Uint8Array {
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i) & 0xff;
  return out;
}

/** Reads a host blob handle {id, total} to its end in Base64 chunks. */
export async function readStagedImage(handle: unknown): Promise<Uint8Array> {
  const { id, total } = (handle ?? {}) as { id?: unknown; total?: unknown };
  if (!Number.isSafeInteger(id) || !Number.isSafeInteger(total) || (total as number) < 0) {
    throw new Error('image_unreadable');
  }
  const out = new Uint8Array(total as number);
  let offset = 0;
  while (offset < out.length) {
    const chunk = await invoke<unknown>('http_read_cdn_chunk', { id, offset });
    const bytes = typeof chunk === 'string' ? base64Bytes(chunk) : new Uint8Array(0);
    if (bytes.length === 0 || offset + bytes.length > out.length) throw new Error('image_unreadable');
    out.set(bytes, offset);
    offset += bytes.length;
  }
  return out;
}
