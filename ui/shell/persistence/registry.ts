// Which persisted stores exist and the order in which `rehydratePreferences` reads them back.

/** Every persisted store's key, in read-back order. */
export const PERSISTED_STORE_KEYS = [
  'theme-preference',
  'locale-preference',
  'catalog-last-visit',
  'play-preferences',
  'training-progress',
  'study-progress',
  'bookmarks',
  'play-history',
  'saved-positions',
  'user-books',
  'access-config',
  'review-prompt',
  'voded-last-visit',
  'onboarding',
  'solve-preferences',
  'feedback-preference',
  'comment-overlay',
  'board-skin-preference',
  'engine-settings',
] as const;

export type PersistedStoreKey = (typeof PERSISTED_STORE_KEYS)[number];

type ReadBack = () => Promise<void>;

const registry = new Map<string, ReadBack>();
let started = false;

/**
 * Registers a store's read-back under its key (createPersistedStore does this). A store that
 * registers after start-up's read-back has begun is read back at once.
 */
export function registerPersistedStore(key: string, readBack: ReadBack): void {
  registry.set(key, readBack);
  if (started) void readBack().catch(() => undefined);
}

/** Keys registered so far. */
export function registeredStoreKeys(): string[] {
  return [...registry.keys()];
}

function orderedKeys(): string[] {
  const known = PERSISTED_STORE_KEYS.filter((key) => registry.has(key));
  const others = [...registry.keys()].filter(
    (key) => !(PERSISTED_STORE_KEYS as readonly string[]).includes(key),
  );
  return [...known, ...others];
}

/**
 * Starts the read-back of every registered store at once, in the table's order, and resolves once
 * every one has ended, whether it succeeded or not. Never rejects.
 */
export async function rehydratePreferences(): Promise<void> {
  started = true;
  const runs = orderedKeys().map((key) => {
    try {
      return registry.get(key)!().catch(() => undefined);
    } catch {
      return Promise.resolve();
    }
  });
  await Promise.all(runs);
}
