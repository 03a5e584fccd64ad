// Persisted stores: a zustand store with the `persist` middleware over `persistStateStorage`, the
// compact envelope {"state":{...},"version":N}, read back only when asked, and a ready flag.

import { create, type Mutate, type StoreApi, type UseBoundStore } from 'zustand';
import { persist, type PersistStorage, type StorageValue } from 'zustand/middleware';
import { envelopeText } from './envelope';
import { persistStateStorage, takeStartText } from './persistStateStorage';
import { registerPersistedStore } from './registry';

export interface HydrationFields {
  /** True once the store has been read back (never persisted). */
  _hasHydrated: boolean;
  setHasHydrated: (value: boolean) => void;
}

type SetState<T> = (partial: Partial<T> | ((state: T) => Partial<T>), replace?: false) => void;

export interface PersistedStoreOptions<S, P> {
  /** The store's key in the key-value store, e.g. "theme-preference". */
  name: string;
  /** The store's version (0 when not named). */
  version?: number;
  /** The persisted fields; `_hasHydrated` and the actions never belong here. */
  partialize: (state: S & HydrationFields) => P;
  /** Turns a stored state of another version into the current layout. May throw or reject. */
  migrate?: (persistedState: unknown, storedVersion: number) => P | Promise<P>;
  /** Combines the stored (or migrated) state with the current one; the default lays the fields over it. */
  merge?: (persistedState: P | undefined, currentState: S & HydrationFields) => S & HydrationFields;
  /** Called once the read-back has ended and the store is ready, with its state. */
  onReady?: (state: S & HydrationFields) => void;
}

export type PersistedStore<S, P = unknown> = UseBoundStore<
  Mutate<StoreApi<S & HydrationFields>, [['zustand/persist', P]]>
> & {
  /** Reads the store back from storage; resolves once its read-back has ended, never rejects. */
  readBack: () => Promise<void>;
  storeKey: string;
};

interface WriteGuard {
  /** The stored text must stay as it is until the user changes something. */
  keepStoredText: boolean;
  /** Set while the ready flag is raised for a store whose stored text must be kept. */
  suppress: boolean;
  /** Set while the ready flag is raised. */
  raisingReady: boolean;
  /** The text the host holds (null: none), when the read-back used the text handed over at start. */
  storedText: string | null | undefined;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Creates a persisted store and registers it for `rehydratePreferences`.
 *
 * Sound read-back rules beyond the plain middleware:
 * - a stored text that is not JSON or not an envelope, or whose migration throws, leaves the store on
 *   its defaults and marks it ready anyway; the stored text is not rewritten until the next change;
 * - a stored version with no migration (a newer build's value) is not used and not overwritten by the
 *   read-back's own write either.
 */
export function createPersistedStore<S extends object, P = Partial<S>>(
  options: PersistedStoreOptions<S, P>,
  initializer: (set: SetState<S & HydrationFields>, get: () => S & HydrationFields) => S,
): PersistedStore<S, P> {
  type T = S & HydrationFields;
  const version = options.version ?? 0;
  const guard: WriteGuard = { keepStoredText: false, suppress: false, raisingReady: false, storedText: undefined };

  const readStored = (name: string, text: string | null): StorageValue<P> | null => {
    if (text == null) return null;
    let value: unknown;
    try {
      value = JSON.parse(text);
    } catch (error) {
      guard.keepStoredText = true;
      throw error;
    }
    if (value === null) return null;
    if (!isRecord(value) || (value.state !== undefined && !isRecord(value.state))) {
      guard.keepStoredText = true;
      throw new Error(`stored value of ${name} is not a store envelope`);
    }
    if (typeof value.version === 'number' && value.version !== version && !options.migrate) {
      guard.keepStoredText = true; // the middleware logs it and keeps the defaults
    }
    return value as unknown as StorageValue<P>;
  };

  const storage: PersistStorage<P> = {
    getItem: (name) => {
      guard.storedText = undefined;
      const start = takeStartText(name);
      if (start) {
        guard.storedText = start.stored;
        return readStored(name, start.text); // at once: the store is ready before the first render
      }
      return persistStateStorage.getItem(name).then((text) => readStored(name, text));
    },
    setItem: (name, value) => {
      if (guard.suppress) return Promise.resolve();
      let write: Promise<void>;
      try {
        // A state that cannot be turned into text fails this write only, never the change that caused it.
        const text = envelopeText(value.state, value.version ?? version);
        // The ready flag's write of the very text the host handed over would change nothing.
        if (guard.raisingReady && text === guard.storedText) return Promise.resolve();
        guard.keepStoredText = false;
        write = persistStateStorage.setItem(name, text);
      } catch (error) {
        guard.keepStoredText = false;
        write = Promise.reject(error);
      }
      write.catch((error: unknown) => console.warn(`could not store ${name}:`, error));
      return write;
    },
    removeItem: (name) => {
      const removal = persistStateStorage.removeItem(name);
      removal.catch((error: unknown) => console.warn(`could not remove ${name}:`, error));
      return removal;
    },
  };

  let run = 0;
  let currentRun = 0;

  const useStore = create<T>()(
    persist<T, [], [], P>(
      (set, get) =>
        ({
          ...initializer(set as SetState<T>, get),
          _hasHydrated: false,
          setHasHydrated: (value: boolean) => set({ _hasHydrated: value } as Partial<T>),
        }) as T,
      {
        name: options.name,
        version,
        storage,
        skipHydration: true,
        partialize: options.partialize,
        ...(options.migrate
          ? {
              migrate: (persisted: unknown, storedVersion: number) => {
                const keep = (error: unknown) => {
                  guard.keepStoredText = true;
                  throw error;
                };
                try {
                  const result = options.migrate!(persisted, storedVersion);
                  return result instanceof Promise ? result.catch(keep) : result;
                } catch (error) {
                  return keep(error);
                }
              },
            }
          : {}),
        // (an explicit `merge: undefined` would replace the middleware's default shallow merge)
        ...(options.merge
          ? { merge: (persisted: unknown, current: T) => options.merge!(persisted as P | undefined, current) }
          : {}),
        onRehydrateStorage: () => {
          const thisRun = currentRun;
          return (_state, error) => {
            if (thisRun !== currentRun) return; // a later read-back replaced this one
            if (error !== undefined) {
              console.error(`could not read back ${options.name}; using defaults`, error);
            }
            const store = useStore.getState();
            if (!store._hasHydrated) {
              guard.suppress = guard.keepStoredText;
              guard.raisingReady = true;
              try {
                store.setHasHydrated(true);
              } finally {
                guard.suppress = false;
                guard.raisingReady = false;
              }
            }
            options.onReady?.(useStore.getState());
          };
        },
      },
    ),
  );

  const readBack = async () => {
    currentRun = ++run;
    guard.keepStoredText = false;
    try {
      await useStore.persist.rehydrate();
    } catch (error) {
      console.error(`read-back of ${options.name} failed`, error);
    }
  };

  const store = Object.assign(useStore, { readBack, storeKey: options.name }) as PersistedStore<S, P>;
  registerPersistedStore(options.name, readBack);
  return store;
}
