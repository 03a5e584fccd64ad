// The storage adapter under every persisted store: the host's key-value store first, the web view's
// local storage as the fallback for any call the host cannot serve.

import { invoke } from '../bridge/host';
import {
  isHostRuntime,
  storageGetString,
  storageRemove,
  storageSetString,
} from './browserStorage';
import { envelopeText } from './envelope';
import { forgetStartValue, takeStartValue } from './startValues';

export interface PersistStateStorage {
  getItem(key: string): Promise<string | null>;
  setItem(key: string, value: string): Promise<void>;
  removeItem(key: string): Promise<void>;
}

const LEGACY_BARE_VALUES: Readonly<Record<string, readonly string[]>> = {
  'theme-preference': ['light', 'dark', 'system'],
  'locale-preference': ['vi', 'en', 'system'],
};

/** Turns the two legacy bare values into a version-0 envelope; any other text passes unchanged. */
export function upgradeLegacyText(key: string, text: string): string {
  if (text.startsWith('{')) return text;
  if (LEGACY_BARE_VALUES[key]?.includes(text)) {
    return envelopeText({ preference: text }, 0);
  }
  return text;
}

// Marks a key whose latest write or removal reached only local storage while running in the host.
// Store keys never hold a backslash, so this entry cannot collide with a store's own entry.
const unsyncedFlagKey = (key: string) => `unsynced\\${key}`;

function markUnsynced(key: string): void {
  try {
    storageSetString(unsyncedFlagKey(key), '1');
  } catch {
    // without the flag the host's older value wins at the next start, as it would have anyway
  }
}

function clearUnsynced(key: string): void {
  storageRemove(unsyncedFlagKey(key));
}

function isUnsynced(key: string): boolean {
  return storageGetString(unsyncedFlagKey(key)) != null;
}

// Writes and removals of one key reach the host one at a time, in the order issued.
const writeChain = new Map<string, Promise<unknown>>();

/** Runs `operation` after every earlier chained operation of `key` has settled. */
export function chainWrite<T>(key: string, operation: () => Promise<T>): Promise<T> {
  const previous = writeChain.get(key) ?? Promise.resolve();
  const next = previous.then(operation, operation);
  // The chain itself must never report an unhandled rejection; the caller sees `next` as it is.
  writeChain.set(
    key,
    next.catch(() => undefined),
  );
  return next;
}

const hostSet = (key: string, value: string) =>
  chainWrite(key, () => invoke('kv_set', { key, value }));
const hostRemove = (key: string) => chainWrite(key, () => invoke('kv_remove', { key }));

function readLocal(key: string): string | null {
  const text = storageGetString(key);
  return text == null ? null : upgradeLegacyText(key, text);
}

/**
 * The text of `key` without asking the host, when the host handed it over at start and nothing newer
 * waits in local storage: `text` as `getItem` would give it (a legacy value upgraded), `stored` as the
 * host holds it. Undefined when the key must be read with `getItem`. Only the first read of a key at
 * start can be served so.
 */
export function takeStartText(key: string): { text: string | null; stored: string | null } | undefined {
  if (!isHostRuntime()) return undefined;
  const handed = takeStartValue(key);
  if (!handed || isUnsynced(key)) return undefined;
  if (handed.text === null) {
    // a value only local storage holds is copied to the host by `getItem`
    return storageGetString(key) == null ? { text: null, stored: null } : undefined;
  }
  return { text: upgradeLegacyText(key, handed.text), stored: handed.text };
}

async function getItem(key: string): Promise<string | null> {
  if (isHostRuntime()) {
    try {
      // A value that fell back to local storage is newer than whatever the host holds.
      const unsynced = isUnsynced(key);
      if (!unsynced) {
        const hostValue = await invoke<unknown>('kv_get', { key });
        if (typeof hostValue === 'string') return upgradeLegacyText(key, hostValue);
      }
      const local = storageGetString(key);
      if (local != null) {
        await hostSet(key, local); // one-time copy, unchanged; the local entry stays
        if (unsynced) clearUnsynced(key);
        return upgradeLegacyText(key, local);
      }
      if (unsynced) {
        await hostRemove(key); // the removal that only reached local storage
        clearUnsynced(key);
      }
      return null;
    } catch {
      // fall through to local storage for this call
    }
  }
  return readLocal(key);
}

async function setItem(key: string, value: string): Promise<void> {
  forgetStartValue(key);
  if (isHostRuntime()) {
    try {
      await hostSet(key, value);
      clearUnsynced(key);
      return;
    } catch {
      storageSetString(key, value); // throws StorageQuotaError when local storage is full
      markUnsynced(key);
      return;
    }
  }
  storageSetString(key, value);
}

async function removeItem(key: string): Promise<void> {
  forgetStartValue(key);
  if (isHostRuntime()) {
    try {
      await hostRemove(key);
      clearUnsynced(key);
      return;
    } catch {
      storageRemove(key);
      markUnsynced(key);
      return;
    }
  }
  storageRemove(key);
}

export const persistStateStorage: PersistStateStorage = { getItem, setItem, removeItem };
