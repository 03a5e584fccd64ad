import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../../shell/testing/fakeHost';

const FEN = '4k4/9/9/9/9/9/9/9/4A4/4K4 w - - 0 1';

let host: FakeHost | undefined;
afterEach(() => {
  host?.uninstall();
  host = undefined;
  vi.restoreAllMocks();
  window.localStorage.clear();
});

async function boot() {
  vi.resetModules();
  const persistence = await import('../../shell/persistence');
  const { useSavedPositionsStore } = await import('./store');
  return { persistence, store: useSavedPositionsStore };
}

describe('saved-positions store', () => {
  it('reads back data of an older version through the migration and writes version 4', async () => {
    host = installFakeHost({
      'saved-positions': JSON.stringify({
        state: {
          groups: [{ id: 'g1', parentId: 'g1' }],
          positions: [{ id: 'p1', fen: FEN, title: 'Old', groupId: 'g1', uciMoves: ['h2e2', 3] }],
        },
        version: 3,
      }),
    });
    const { persistence, store } = await boot();
    await persistence.rehydratePreferences();
    const s = store.getState();
    expect(s._hasHydrated).toBe(true);
    expect(s.groups).toEqual([{ id: 'g1', title: '—', parentId: null, createdAt: 0, updatedAt: 0 }]);
    expect(s.positions[0]).toMatchObject({ id: 'p1', uciMoves: ['h2e2'], createdAt: 0, updatedAt: 0 });
    s.savePosition({ fen: FEN, title: 'New', groupId: 'g1', now: 10 });
    await vi.waitFor(() => expect(JSON.parse(host!.kv.get('saved-positions')!).version).toBe(4));
    const written = JSON.parse(host.kv.get('saved-positions')!).state;
    expect(written.positions.map((p: { title: string }) => p.title)).toEqual(['New', 'Old']);
    expect(Object.keys(written)).toEqual(['groups', 'positions']);
  });

  it('flush settles with the outcome of the write, so a failed save can be shown', async () => {
    host = installFakeHost();
    let full = false;
    const quota = new DOMException('full', 'QuotaExceededError');
    const real = window.localStorage;
    vi.spyOn(window, 'localStorage', 'get').mockReturnValue({
      getItem: (k: string) => real.getItem(k),
      removeItem: (k: string) => real.removeItem(k),
      setItem: (k: string, v: string) => {
        if (full) throw quota;
        real.setItem(k, v);
      },
    } as unknown as Storage);
    const { persistence, store } = await boot();
    await persistence.rehydratePreferences();
    expect(store.getState().savePosition({ fen: FEN, title: 'A', now: 1 })).not.toBeNull();
    await expect(store.getState().flush()).resolves.toBeUndefined();
    host.fail('kv_set', 'disk full');
    full = true;
    store.getState().savePosition({ fen: FEN, title: 'B', now: 2 });
    await expect(store.getState().flush()).rejects.toBeInstanceOf(persistence.StorageQuotaError);
  });
});
