// Persistence layer: every store that outlives a run is made with `createPersistedStore`.
//
// Usage:
//   import { createPersistedStore } from '../shell/persistence';
//
//   interface ThemeState { preference: 'light' | 'dark' | 'system'; setPreference(p: ...): void }
//   export const useThemeStore = createPersistedStore<ThemeState, { preference: ... }>(
//     {
//       name: 'theme-preference',        // its key (one of PERSISTED_STORE_KEYS)
//       version: 0,                      // 0 when not named
//       partialize: (s) => ({ preference: s.preference }),
//       migrate: (stored, version) => ..., // optional: stored state of another version -> current
//       merge: (stored, current) => ...,   // optional: default lays the stored fields over current
//       onReady: (state) => ...,           // optional: runs once the store is read back
//     },
//     (set) => ({ preference: 'system', setPreference: (preference) => set({ preference }) }),
//   );
//
// The store gets `_hasHydrated` (false until read back) and `setHasHydrated`. It is read back only by
// `rehydratePreferences()` (the root layout calls it once at start) or its own `readBack()`; every
// change is written at once as {"state":{...},"version":N} through `persistStateStorage`. Inside the
// host, the first read-back uses the text the host handed over at start (`startValues.ts`), so the
// store is ready at once, before the first render.
// Plain flags outside any store use `storageGetString` / `storageSetString`.

export {
  STORAGE_ID,
  StorageQuotaError,
  getStorage,
  isHostRuntime,
  isQuotaExceededError,
  storageGetString,
  storageRemove,
  storageSetString,
} from './browserStorage';
export type { BrowserKeyValueStore } from './browserStorage';
export { chainWrite, persistStateStorage, takeStartText, upgradeLegacyText } from './persistStateStorage';
export type { PersistStateStorage } from './persistStateStorage';
export { envelopeText } from './envelope';
export type { PersistEnvelope } from './envelope';
export { createPersistedStore } from './persistedStore';
export type { HydrationFields, PersistedStore, PersistedStoreOptions } from './persistedStore';
export { PERSISTED_STORE_KEYS, registerPersistedStore, registeredStoreKeys, rehydratePreferences } from './registry';
export type { PersistedStoreKey } from './registry';
export { raceTimeout } from './raceTimeout';
