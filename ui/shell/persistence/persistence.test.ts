import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../testing/fakeHost';

type Persistence = typeof import('./index');

interface ThemeLike {
  preference: string;
  other: number;
  setPreference: (p: string) => void;
}

/** A fresh module graph: what a new start of the interface sees (host map and local storage stay). */
async function boot(): Promise<Persistence> {
  vi.resetModules();
  return import('./index');
}

function makeThemeStore(p: Persistence, name = 'theme-preference', version = 0) {
  return p.createPersistedStore<ThemeLike, { preference: string }>(
    { name, version, partialize: (s) => ({ preference: s.preference }) },
    (set) => ({ preference: 'system', other: 7, setPreference: (preference) => set({ preference }) }),
  );
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const env = (state: object, version = 0) => JSON.stringify({ state, version });
const local = (key: string) => window.localStorage.getItem(`brenquist\\${key}`);
const setLocal = (key: string, value: string) => window.localStorage.setItem(`brenquist\\${key}`, value);

let host: FakeHost | undefined;

beforeEach(() => {
  window.localStorage.clear();
});

afterEach(() => {
  host?.uninstall();
  host = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('legacy bare values', () => {
  it.each([
    ['theme-preference', 'light', env({ preference: 'light' })],
    ['theme-preference', 'dark', env({ preference: 'dark' })],
    ['theme-preference', 'system', env({ preference: 'system' })],
    ['theme-preference', 'en', 'en'],
    ['locale-preference', 'vi', env({ preference: 'vi' })],
    ['locale-preference', 'en', env({ preference: 'en' })],
    ['locale-preference', 'system', env({ preference: 'system' })],
    ['locale-preference', 'zh', 'zh'],
    ['play-history', 'dark', 'dark'],
    ['theme-preference', '{"state":{},"version":3}', '{"state":{},"version":3}'],
    ['theme-preference', ' dark', ' dark'],
  ])('%s %j reads as %j', async (key, text, expected) => {
    const p = await boot();
    expect(p.upgradeLegacyText(key, text)).toBe(expected);
  });
});

describe('persistStateStorage inside the host', () => {
  it('copies a local value to the host unchanged once, then reads the host', async () => {
    host = installFakeHost();
    setLocal('theme-preference', 'dark');
    const p = await boot();
    const store = makeThemeStore(p);
    await p.rehydratePreferences();
    expect(store.getState().preference).toBe('dark');
    expect(store.getState()._hasHydrated).toBe(true);
    const sets = host.calls.filter((c) => c.name === 'kv_set');
    expect(sets[0].args).toEqual({ key: 'theme-preference', value: 'dark' });
    await flush();
    expect(host.kv.get('theme-preference')).toBe('{"state":{"preference":"dark"},"version":0}');
    expect(local('theme-preference')).toBe('dark'); // the copy never removes the local entry
    host.calls.length = 0;
    // next start: the host's value is read, nothing is copied again
    setLocal('theme-preference', 'light');
    const q = await boot();
    const again = makeThemeStore(q);
    await q.rehydratePreferences();
    expect(again.getState().preference).toBe('dark');
    expect(host.calls.filter((c) => c.name === 'kv_set')[0].args.value).toBe(
      '{"state":{"preference":"dark"},"version":0}',
    );
  });

  it('falls back to local storage when kv_set fails and reads it back while the host holds nothing', async () => {
    host = installFakeHost();
    host.fail('kv_set');
    const p = await boot();
    const store = makeThemeStore(p);
    await p.rehydratePreferences();
    store.getState().setPreference('light');
    await flush();
    expect(host.kv.has('theme-preference')).toBe(false);
    expect(local('theme-preference')).toBe(env({ preference: 'light' }));
    const q = await boot();
    const again = makeThemeStore(q);
    await q.rehydratePreferences();
    expect(again.getState().preference).toBe('light');
  });

  it('a write that fell back to local storage is not reverted by an older host value', async () => {
    host = installFakeHost({ 'theme-preference': env({ preference: 'light' }) });
    const p = await boot();
    const store = makeThemeStore(p);
    await p.rehydratePreferences();
    expect(store.getState().preference).toBe('light');
    host.fail('kv_set');
    store.getState().setPreference('dark');
    await flush();
    expect(host.kv.get('theme-preference')).toBe(env({ preference: 'light' }));
    host.succeed('kv_set');
    const q = await boot();
    const again = makeThemeStore(q);
    await q.rehydratePreferences();
    expect(again.getState().preference).toBe('dark');
    await flush();
    expect(host.kv.get('theme-preference')).toBe(env({ preference: 'dark' }));
    // once the host holds it, a later start reads the host again
    host.kv.set('theme-preference', env({ preference: 'system' }));
    const r = await boot();
    const third = makeThemeStore(r);
    await r.rehydratePreferences();
    expect(third.getState().preference).toBe('system');
  });

  it('a removal that fell back to local storage is carried to the host at the next read', async () => {
    host = installFakeHost({ 'theme-preference': env({ preference: 'dark' }) });
    host.fail('kv_remove');
    const p = await boot();
    await p.persistStateStorage.removeItem('theme-preference');
    expect(host.kv.has('theme-preference')).toBe(true);
    host.succeed('kv_remove');
    const q = await boot();
    expect(await q.persistStateStorage.getItem('theme-preference')).toBeNull();
    expect(host.kv.has('theme-preference')).toBe(false);
  });

  it('reads local storage when kv_get fails and the host again on the next call', async () => {
    host = installFakeHost({ 'play-history': env({ games: [1] }) });
    setLocal('play-history', env({ games: [] }));
    const p = await boot();
    host.fail('kv_get');
    expect(await p.persistStateStorage.getItem('play-history')).toBe(env({ games: [] }));
    host.succeed('kv_get');
    expect(await p.persistStateStorage.getItem('play-history')).toBe(env({ games: [1] }));
  });

  it('keeps the writes of one key in order even when the host answers out of order', async () => {
    host = installFakeHost();
    let slow = true;
    host.handle('kv_set', async ({ key, value }) => {
      if (slow) {
        slow = false;
        await new Promise((resolve) => setTimeout(resolve, 30));
      }
      host!.kv.set(String(key), String(value));
      return null;
    });
    const p = await boot();
    const store = makeThemeStore(p);
    store.getState().setPreference('light');
    store.getState().setPreference('dark');
    store.getState().setPreference('system');
    await new Promise((resolve) => setTimeout(resolve, 60));
    const values = host.finished.filter((c) => c.name === 'kv_set').map((c) => JSON.parse(String(c.args.value)).state.preference);
    expect(values).toEqual(['light', 'dark', 'system']);
    expect(host.kv.get('theme-preference')).toBe(env({ preference: 'system' }));
  });

  it('lets writes of different keys run side by side', async () => {
    host = installFakeHost();
    host.handle('kv_set', async ({ key, value }) => {
      if (key === 'a') await new Promise((resolve) => setTimeout(resolve, 30));
      host!.kv.set(String(key), String(value));
      return null;
    });
    const p = await boot();
    const a = p.persistStateStorage.setItem('a', '1');
    const b = p.persistStateStorage.setItem('b', '2');
    await b;
    expect(host.kv.has('b')).toBe(true);
    expect(host.kv.has('a')).toBe(false);
    await a;
    expect(host.kv.get('a')).toBe('1');
  });
});

describe('persistStateStorage outside the host', () => {
  it('rejects with StorageQuotaError when local storage is full', async () => {
    const p = await boot();
    const quota = new Error('The quota has been exceeded.');
    quota.name = 'QuotaExceededError';
    const full = {
      getItem: () => null,
      removeItem: () => undefined,
      setItem: () => {
        throw quota;
      },
    } as unknown as Storage;
    vi.spyOn(window, 'localStorage', 'get').mockReturnValue(full);
    const failure = p.persistStateStorage.setItem('saved-positions', '{}');
    await expect(failure).rejects.toBeInstanceOf(p.StorageQuotaError);
    await expect(failure).rejects.toMatchObject({ message: 'storage quota exceeded', name: 'StorageQuotaError' });
  });

  it('uses an in-memory map when local storage cannot be reached', async () => {
    const p = await boot();
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    await p.persistStateStorage.setItem('bookmarks', env({ items: [] }));
    expect(await p.persistStateStorage.getItem('bookmarks')).toBe(env({ items: [] }));
    p.storageSetString('xiangqi-recognition-models-ready', 'true');
    expect(p.storageGetString('xiangqi-recognition-models-ready')).toBe('true');
  });

  it.each([
    [{ name: 'QuotaExceededError', message: 'x' }, true],
    [{ name: 'Error', code: 22, message: 'x' }, true],
    [new Error('Storage QUOTA reached'), true],
    [new Error('disk broken'), false],
    ['quota', false],
    [null, false],
  ])('isQuotaExceededError(%j) is %s', async (error, expected) => {
    const p = await boot();
    expect(p.isQuotaExceededError(error)).toBe(expected);
    expect(p.isQuotaExceededError(new p.StorageQuotaError())).toBe(true);
  });
});

describe('read-back of a store', () => {
  it('first start: every registered store becomes ready and writes its defaults', async () => {
    host = installFakeHost();
    const p = await boot();
    const keys = ['theme-preference', 'onboarding', 'engine-settings'];
    const stores = keys.map((k) => makeThemeStore(p, k));
    await p.rehydratePreferences();
    await flush();
    for (const s of stores) expect(s.getState()._hasHydrated).toBe(true);
    for (const k of keys) expect(host.kv.get(k)).toBe('{"state":{"preference":"system"},"version":0}');
  });

  it('reads stores back in table order whatever the order of registration', async () => {
    host = installFakeHost();
    const p = await boot();
    makeThemeStore(p, 'engine-settings');
    makeThemeStore(p, 'custom-extra');
    makeThemeStore(p, 'locale-preference');
    makeThemeStore(p, 'access-config');
    makeThemeStore(p, 'theme-preference');
    await p.rehydratePreferences();
    const gets = host.calls.filter((c) => c.name === 'kv_get').map((c) => c.args.key);
    expect(gets).toEqual(['theme-preference', 'locale-preference', 'access-config', 'engine-settings', 'custom-extra']);
  });

  it('reads a store that registers after start-up began at once', async () => {
    host = installFakeHost({ onboarding: env({ preference: 'dark' }) });
    const p = await boot();
    await p.rehydratePreferences();
    const late = makeThemeStore(p, 'onboarding');
    await vi.waitFor(() => expect(late.getState()._hasHydrated).toBe(true));
    expect(late.getState().preference).toBe('dark');
  });

  it('migrates an older version and writes it back in the current layout', async () => {
    host = installFakeHost({ 'locale-preference': env({ preference: 'en' }, 0) });
    const p = await boot();
    const store = p.createPersistedStore<{ preference: string; chosen: boolean }, { preference: string; chosen: boolean }>(
      {
        name: 'locale-preference',
        version: 2,
        partialize: (s) => ({ preference: s.preference, chosen: s.chosen }),
        migrate: (stored, version) => ({
          preference: (stored as { preference?: string }).preference ?? 'system',
          chosen: version === 0,
        }),
      },
      () => ({ preference: 'system', chosen: false }),
    );
    await p.rehydratePreferences();
    await flush();
    expect(store.getState()).toMatchObject({ preference: 'en', chosen: true, _hasHydrated: true });
    expect(host.kv.get('locale-preference')).toBe('{"state":{"preference":"en","chosen":true},"version":2}');
  });

  it('uses an own merge', async () => {
    host = installFakeHost({ 'solve-preferences': env({ preference: 'dark' }) });
    const p = await boot();
    const store = p.createPersistedStore<ThemeLike, { preference: string }>(
      {
        name: 'solve-preferences',
        partialize: (s) => ({ preference: s.preference }),
        merge: (stored, current) => ({ ...current, preference: `${stored?.preference}!`, other: 1 }),
      },
      (set) => ({ preference: 'system', other: 7, setPreference: (preference) => set({ preference }) }),
    );
    await p.rehydratePreferences();
    expect(store.getState()).toMatchObject({ preference: 'dark!', other: 1 });
  });

  it.each([
    ['a text that is not JSON', 'zh', undefined],
    ['a JSON value that is not an envelope', '[1,2]', undefined],
    ['an envelope whose state is not an object', '{"state":"dark","version":0}', undefined],
    ['a newer version without migration', env({ preference: 'dark' }, 5), undefined],
    ['a migration that throws', env({ preference: 'dark' }, 1), () => {
      throw new Error('bad stored state');
    }],
  ])('%s: ready on defaults, stored text kept until the next change', async (_name, stored, migrate) => {
    host = installFakeHost({ 'play-history': stored });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const p = await boot();
    const store = p.createPersistedStore<ThemeLike, { preference: string }>(
      {
        name: 'play-history',
        version: 0,
        partialize: (s) => ({ preference: s.preference }),
        ...(migrate ? { migrate, version: 2 } : {}),
      },
      (set) => ({ preference: 'system', other: 7, setPreference: (preference) => set({ preference }) }),
    );
    await p.rehydratePreferences();
    await flush();
    expect(store.getState()._hasHydrated).toBe(true);
    expect(store.getState().preference).toBe('system');
    expect(host.kv.get('play-history')).toBe(stored);
    expect(host.calls.some((c) => c.name === 'kv_set')).toBe(false);
    store.getState().setPreference('light');
    await flush();
    expect(JSON.parse(host.kv.get('play-history')!).state.preference).toBe('light');
  });

  it('a later read-back makes an unfinished earlier one void', async () => {
    host = installFakeHost({ bookmarks: env({ preference: 'dark' }) });
    const p = await boot();
    const store = makeThemeStore(p, 'bookmarks');
    const onReady = vi.fn();
    store.persist.onFinishHydration(onReady);
    const first = store.readBack();
    const second = store.readBack();
    await Promise.all([first, second]);
    expect(onReady).toHaveBeenCalledTimes(1);
    expect(store.getState().preference).toBe('dark');
  });

  it('rehydratePreferences resolves even when a store read-back throws', async () => {
    host = installFakeHost();
    const p = await boot();
    p.registerPersistedStore('review-prompt', () => {
      throw new Error('boom');
    });
    const ok = makeThemeStore(p, 'bookmarks');
    await expect(p.rehydratePreferences()).resolves.toBeUndefined();
    expect(ok.getState()._hasHydrated).toBe(true);
  });
});

describe('raceTimeout', () => {
  it('rejects with the message after the time when the promise never settles', async () => {
    vi.useFakeTimers();
    const { raceTimeout } = await boot();
    const raced = raceTimeout(new Promise(() => undefined), 8000, 'remote_config_timeout');
    const outcome = raced.then(
      () => 'resolved',
      (e: Error) => e.message,
    );
    await vi.advanceTimersByTimeAsync(7999);
    let settled = false;
    void outcome.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBe('remote_config_timeout');
  });

  it('resolves with the value and leaves no timer behind', async () => {
    vi.useFakeTimers();
    const { raceTimeout } = await boot();
    const value = new Promise((resolve) => setTimeout(() => resolve(42), 1000));
    const raced = raceTimeout(value, 8000, 'late');
    await vi.advanceTimersByTimeAsync(1000);
    await expect(raced).resolves.toBe(42);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('passes a rejection through and clears the timer', async () => {
    vi.useFakeTimers();
    const { raceTimeout } = await boot();
    const raced = raceTimeout(Promise.reject(new Error('offline')), 8000, 'late');
    await expect(raced).rejects.toThrow('offline');
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('a state that cannot be turned into text', () => {
  it('fails that write only: the change is not thrown back, the stored text stays, later writes go through', async () => {
    host = installFakeHost();
    const p = await boot();
    const store = p.createPersistedStore<{ v: unknown; put: (v: unknown) => void }, { v: unknown }>(
      { name: 'play-history', partialize: (s) => ({ v: s.v }) },
      (set) => ({ v: 0, put: (v) => set({ v }) }),
    );
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    store.getState().put(1);
    await flush();
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(() => store.getState().put(cyclic)).not.toThrow();
    await flush();
    expect(host.kv.get('play-history')).toBe(env({ v: 1 }));
    expect(warn).toHaveBeenCalled();
    store.getState().put(2);
    await flush();
    expect(host.kv.get('play-history')).toBe(env({ v: 2 }));
  });
});

describe('the stored texts the host hands over at start', () => {
  afterEach(() => {
    delete window.__BRENQUIST_STORED__;
  });

  // A store of version 1 that upgrades version 0, beside a plain version-0 store.
  function makeStores(p: Persistence) {
    const theme = makeThemeStore(p, 'theme-preference');
    const locale = p.createPersistedStore<{ preference: string; chosen: boolean }, { preference: string; chosen: boolean }>(
      {
        name: 'locale-preference',
        version: 1,
        partialize: (s) => ({ preference: s.preference, chosen: s.chosen }),
        migrate: (stored) => ({ preference: (stored as { preference?: string }).preference ?? 'system', chosen: true }),
      },
      () => ({ preference: 'system', chosen: false }),
    );
    return [theme, locale] as const;
  }

  type Start = { host: Record<string, string>; local?: Record<string, string> };
  const startCases: [string, Start][] = [
    ['current values', { host: { 'theme-preference': env({ preference: 'dark' }), 'locale-preference': env({ preference: 'en', chosen: true }, 1) } }],
    ['legacy bare values', { host: { 'theme-preference': 'light', 'locale-preference': 'en' } }],
    ['nothing stored', { host: {} }],
    ['an older version and extra fields', { host: { 'theme-preference': env({ preference: 'dark', gone: 1 }), 'locale-preference': env({ preference: 'vi' }, 0) } }],
    ['unreadable texts', { host: { 'theme-preference': '{"state":', 'locale-preference': '[1,2]' } }],
    ['a newer version', { host: { 'theme-preference': env({ preference: 'dark' }, 5) } }],
    ['a value only local storage holds', { host: {}, local: { 'theme-preference': 'dark' } }],
    ['a local write the host never got', { host: { 'theme-preference': env({ preference: 'dark' }) }, local: { 'theme-preference': env({ preference: 'light' }), 'unsynced\\theme-preference': '1' } }],
  ];

  // One start of the interface over `start`; with `handOver`, the host hands its texts over first.
  async function startOver(start: Start, handOver: boolean) {
    window.localStorage.clear();
    for (const [key, value] of Object.entries(start.local ?? {})) setLocal(key, value);
    host?.uninstall();
    host = installFakeHost(start.host);
    if (handOver) {
      window.__BRENQUIST_STORED__ = {
        'theme-preference': start.host['theme-preference'] ?? null,
        'locale-preference': start.host['locale-preference'] ?? null,
      };
    } else {
      delete window.__BRENQUIST_STORED__;
    }
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const p = await boot();
    const stores = makeStores(p);
    const readBack = p.rehydratePreferences();
    const readyAtOnce = stores.map((s) => s.getState()._hasHydrated);
    await readBack;
    await flush();
    const [theme, locale] = stores;
    const states = [theme.getState().preference, locale.getState().preference, locale.getState().chosen];
    return { readyAtOnce, states, kv: Object.fromEntries(host.kv), calls: [...host.calls] };
  }

  it.each(startCases)('%s: the stores and the host end as with the read-back', async (_name, start) => {
    const asked = await startOver(start, false);
    const handed = await startOver(start, true);
    expect(handed.states).toEqual(asked.states);
    expect(handed.kv).toEqual(asked.kv);
    expect(asked.readyAtOnce).toEqual([false, false]);
  });

  it('makes the stores ready before the first render, without asking the host or rewriting what it holds', async () => {
    const stored = { 'theme-preference': env({ preference: 'dark' }), 'locale-preference': env({ preference: 'en', chosen: true }, 1) };
    const handed = await startOver({ host: stored }, true);
    expect(handed.readyAtOnce).toEqual([true, true]);
    expect(handed.calls).toEqual([]);
    expect(handed.kv).toEqual(stored);
  });

  it('writes back only what the start changed: an upgraded legacy value, a migration, defaults', async () => {
    const handed = await startOver({ host: { 'theme-preference': 'light', 'locale-preference': env({ preference: 'vi' }, 0) } }, true);
    expect(handed.readyAtOnce[0]).toBe(true); // (a migrated store is ready once its write-back is done)
    expect(handed.calls.filter((c) => c.name === 'kv_get')).toEqual([]);
    expect(handed.kv).toEqual({
      'theme-preference': env({ preference: 'light' }),
      'locale-preference': env({ preference: 'vi', chosen: true }, 1),
    });
    const fresh = await startOver({ host: {} }, true);
    expect(fresh.calls.map((c) => [c.name, c.args.key])).toEqual([
      ['kv_set', 'theme-preference'],
      ['kv_set', 'locale-preference'],
    ]);
  });

  it('serves only the first read-back: a later one asks the host, and a write before it forgets the handed text', async () => {
    host = installFakeHost({ 'theme-preference': env({ preference: 'dark' }) });
    window.__BRENQUIST_STORED__ = { 'theme-preference': env({ preference: 'dark' }), onboarding: env({ preference: 'dark' }) };
    const p = await boot();
    const theme = makeThemeStore(p);
    const onboarding = makeThemeStore(p, 'onboarding');
    onboarding.getState().setPreference('light'); // written before any read-back
    await p.rehydratePreferences();
    expect(theme.getState().preference).toBe('dark');
    expect(onboarding.getState().preference).toBe('light');
    host.kv.set('theme-preference', env({ preference: 'light' }));
    await theme.readBack();
    expect(theme.getState().preference).toBe('light');
    expect(host.calls.filter((c) => c.name === 'kv_get').map((c) => c.args.key)).toEqual(['onboarding', 'theme-preference']);
  });

  it.each([
    ['not an object', 'dark'],
    ['a list', [['theme-preference', 'dark']]],
    ['a value that is not text', { 'theme-preference': { preference: 'light' } }],
  ])('asks the host when the hand-over is %s', async (_name, value) => {
    host = installFakeHost({ 'theme-preference': env({ preference: 'dark' }) });
    window.__BRENQUIST_STORED__ = value;
    const p = await boot();
    const theme = makeThemeStore(p);
    await p.rehydratePreferences();
    expect(theme.getState().preference).toBe('dark');
    expect(host.calls.filter((c) => c.name === 'kv_get')).toHaveLength(1);
  });

  it('is not used outside the host', async () => {
    setLocal('theme-preference', env({ preference: 'light' }));
    window.__BRENQUIST_STORED__ = { 'theme-preference': env({ preference: 'dark' }) };
    const p = await boot();
    const theme = makeThemeStore(p);
    await p.rehydratePreferences();
    expect(theme.getState().preference).toBe('light');
  });
});
