// The web view's own key-value store (local storage): legacy store values, the fallback when a host
// key-value command fails, and a few plain flags. Entries are named "brenquist\<key>". When local
// storage cannot be reached (blocked, missing), an in-memory map stands in for the life of the page.

import { hostGlobalPresent } from '../bridge/host';

export const STORAGE_ID = 'brenquist';

/** True when the interface runs inside the desktop host (either bridge global is present). */
export function isHostRuntime(): boolean {
  if (typeof window === 'undefined') return false;
  return hostGlobalPresent() || window.__BRENQUIST_IPC__ != null;
}

export class StorageQuotaError extends Error {
  constructor() {
    super('storage quota exceeded');
    this.name = 'StorageQuotaError';
  }
}

/** True for our quota error, the browser's QuotaExceededError (or legacy code 22), or any error mentioning "quota". */
export function isQuotaExceededError(error: unknown): boolean {
  if (error instanceof StorageQuotaError) return true;
  if (error == null || typeof error !== 'object') return false;
  const e = error as { name?: unknown; code?: unknown; message?: unknown };
  if (e.name === 'QuotaExceededError' || e.name === 'StorageQuotaError') return true;
  if (e.code === 22) return true;
  return typeof e.message === 'string' && e.message.toLowerCase().includes('quota');
}

export interface BrowserKeyValueStore {
  getString(key: string): string | undefined;
  setString(key: string, value: string): void;
  remove(key: string): void;
}

class LocalStorageBackend implements BrowserKeyValueStore {
  constructor(private readonly storage: Storage) {}
  getString(key: string): string | undefined {
    return this.storage.getItem(`${STORAGE_ID}\\${key}`) ?? undefined;
  }
  setString(key: string, value: string): void {
    this.storage.setItem(`${STORAGE_ID}\\${key}`, value);
  }
  remove(key: string): void {
    this.storage.removeItem(`${STORAGE_ID}\\${key}`);
  }
}

class MemoryBackend implements BrowserKeyValueStore {
  private readonly map = new Map<string, string>();
  getString(key: string): string | undefined {
    return this.map.get(key);
  }
  setString(key: string, value: string): void {
    this.map.set(key, value);
  }
  remove(key: string): void {
    this.map.delete(key);
  }
}

let instance: BrowserKeyValueStore | undefined;

function reachableLocalStorage(): Storage | undefined {
  try {
    const storage = window.localStorage;
    if (!storage) return undefined;
    storage.getItem(`${STORAGE_ID}\\`); // touching it throws where access is denied
    return storage;
  } catch {
    return undefined;
  }
}

/** The browser key-value store, made on first use; undefined where there is no window. */
export function getStorage(): BrowserKeyValueStore | undefined {
  if (typeof window === 'undefined') return undefined;
  if (!instance) {
    const storage = reachableLocalStorage();
    instance = storage ? new LocalStorageBackend(storage) : new MemoryBackend();
  }
  return instance;
}

export function storageGetString(key: string): string | undefined {
  try {
    return getStorage()?.getString(key);
  } catch {
    return undefined;
  }
}

/** Writes a text; a refusal for lack of space throws StorageQuotaError, other failures pass through. */
export function storageSetString(key: string, value: string): void {
  const storage = getStorage();
  if (!storage) return;
  try {
    storage.setString(key, value);
  } catch (error) {
    if (isQuotaExceededError(error)) throw new StorageQuotaError();
    throw error;
  }
}

export function storageRemove(key: string): void {
  try {
    getStorage()?.remove(key);
  } catch {
    // nothing to remove where the store cannot be reached
  }
}
