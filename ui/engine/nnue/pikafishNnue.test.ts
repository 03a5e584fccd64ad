// The interface side of the network file: shared download, status with progress, errors, prefetch.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

type Mod = typeof import('./pikafishNnue');
type Status = import('./pikafishNnue').NnueStatus;

const shipped = JSON.parse(
  readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../../engine/data/pikafish.nnue.json'), 'utf8'),
) as { size: number };

interface Call {
  name: string;
  args: Record<string, unknown>;
  resolve: (v: unknown) => void;
  reject: (e: unknown) => void;
}

function installHost() {
  const handlers = new Map<number, { event: string; fn: (p: unknown) => void }>();
  let nextId = 1;
  const calls: Call[] = [];
  const w = window as unknown as Record<string, unknown>;
  w.__BRENQUIST__ = {};
  w.__BRENQUIST_IPC__ = {
    invoke: (name: string, args: Record<string, unknown>) =>
      new Promise((resolve, reject) => calls.push({ name, args, resolve, reject })),
    listen: async (event: string, fn: (p: unknown) => void) => {
      const id = nextId++;
      handlers.set(id, { event, fn });
      return id;
    },
    unlisten: async (_event: string, id: number) => {
      handlers.delete(id);
    },
  };
  return {
    calls,
    emit(event: string, payload: unknown) {
      for (const h of [...handlers.values()]) if (h.event === event) h.fn(payload);
    },
    listening(event: string) {
      return [...handlers.values()].filter((h) => h.event === event).length;
    },
  };
}

const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

async function load(): Promise<Mod> {
  vi.resetModules();
  return import('./pikafishNnue');
}

afterEach(() => {
  const w = window as unknown as Record<string, unknown>;
  delete w.__BRENQUIST__;
  delete w.__BRENQUIST_IPC__;
});

describe('ensurePikafishNnue', () => {
  it('shares one host call between callers, reports progress and ends ready', async () => {
    const host = installHost();
    const m = await load();
    const seen: Status[] = [];
    const unsubscribe = m.subscribePikafishNnueStatus((s) => seen.push(s));

    const a = m.ensurePikafishNnue();
    const b = m.ensurePikafishNnue();
    expect(b).toBe(a);
    await flush();
    expect(host.calls).toHaveLength(1);
    expect(host.calls[0].name).toBe('pikafish_ensure_nnue');
    expect(host.calls[0].args).toEqual({
      url: m.PIKAFISH_DESKTOP_NNUE_DOWNLOAD_URL,
      expectedSize: shipped.size,
    });
    expect(m.PIKAFISH_DESKTOP_NNUE_DOWNLOAD_URL).toMatch(/^https:\/\/[^/]+\/pikafish\/desktop\/pikafish\.nnue$/);

    host.emit('pikafish:nnue-progress', { bytesWritten: 262144, total: 1048576 });
    expect(m.getPikafishNnueStatus()).toEqual({ phase: 'downloading', progress: { bytesWritten: 262144, fraction: 0.25 } });
    host.emit('pikafish:nnue-progress', { bytesWritten: 1048576, total: 1048576 });
    expect(m.getPikafishNnueStatus()).toEqual({ phase: 'downloading', progress: { bytesWritten: 1048576, fraction: 0.99 } });

    host.calls[0].resolve('/data/pikafish/pikafish.nnue');
    await expect(a).resolves.toBe('/data/pikafish/pikafish.nnue');
    await expect(b).resolves.toBe('/data/pikafish/pikafish.nnue');
    expect(m.getPikafishNnueStatus()).toEqual({ phase: 'ready', path: '/data/pikafish/pikafish.nnue' });
    expect(host.listening('pikafish:nnue-progress')).toBe(0);
    // A late event changes nothing once the call has ended.
    host.emit('pikafish:nnue-progress', { bytesWritten: 1, total: 2 });
    expect(m.getPikafishNnueStatus().phase).toBe('ready');

    expect(seen.map((s) => s.phase)).toEqual(['idle', 'checking', 'downloading', 'downloading', 'ready']);
    unsubscribe();

    // After it settled, the next call asks the host again (which answers at once from its copy).
    const c = m.ensurePikafishNnue();
    expect(c).not.toBe(a);
    await flush();
    expect(host.calls).toHaveLength(2);
    expect(m.getPikafishNnueStatus()).toEqual({ phase: 'checking' });
    host.calls[1].resolve('/data/pikafish/pikafish.nnue');
    await c;
    expect(seen).toHaveLength(5);
  });

  it.each([
    [{ bytesWritten: 100, total: 0 }, { bytesWritten: 100, fraction: null }],
    [{ bytesWritten: 100, total: -5 }, { bytesWritten: 100, fraction: null }],
    [{ bytesWritten: 900, total: 600 }, { bytesWritten: 900, fraction: 0.99 }],
    [{ bytesWritten: 300, total: 600 }, { bytesWritten: 300, fraction: 0.5 }],
  ])('progress %j gives %j', async (payload, progress) => {
    const host = installHost();
    const m = await load();
    const p = m.ensurePikafishNnue();
    await flush();
    host.emit('pikafish:nnue-progress', payload);
    expect(m.getPikafishNnueStatus()).toEqual({ phase: 'downloading', progress });
    host.calls[0].resolve('/x');
    await p;
  });

  it.each([
    ['a host error text', 'NNUE download HTTP error: HTTP 404 Not Found', 'NNUE download HTTP error: HTTP 404 Not Found'],
    ['an error object', new Error('Downloaded NNUE size 12 ≠ expected 5924'), 'Downloaded NNUE size 12 ≠ expected 5924'],
  ])('keeps %s as the error status and rethrows it', async (_name, failure, message) => {
    const host = installHost();
    const m = await load();
    const p = m.ensurePikafishNnue();
    await flush();
    host.calls[0].reject(failure);
    await expect(p).rejects.toBe(failure);
    expect(m.getPikafishNnueStatus()).toEqual({ phase: 'error', message });
    expect(host.listening('pikafish:nnue-progress')).toBe(0);
    // The next call starts afresh.
    const again = m.ensurePikafishNnue();
    await flush();
    expect(host.calls).toHaveLength(2);
    host.calls[1].resolve('/ok');
    await expect(again).resolves.toBe('/ok');
  });

  it('fails outside the desktop host without calling anything', async () => {
    const m = await load();
    await expect(m.ensurePikafishNnue()).rejects.toThrow(/desktop/);
    m.prefetchPikafishNnue();
    expect(m.getPikafishNnueStatus()).toEqual({ phase: 'idle' });
  });

  it('removes a leading file:// from paths', async () => {
    const m = await load();
    expect(m.toNativeFilesystemPath('file:///home/u/pikafish.nnue')).toBe('/home/u/pikafish.nnue');
    expect(m.toNativeFilesystemPath('/home/u/pikafish.nnue')).toBe('/home/u/pikafish.nnue');
  });
});

describe('prefetchPikafishNnue', () => {
  it('swallows a failure and leaves it in the status', async () => {
    const host = installHost();
    const m = await load();
    const rejections: unknown[] = [];
    const onRejection = (reason: unknown) => rejections.push(reason);
    process.on('unhandledRejection', onRejection);
    try {
      m.prefetchPikafishNnue();
      await flush();
      expect(host.calls).toHaveLength(1);
      host.calls[0].reject('NNUE download request failed: Could not connect to server');
      await new Promise((r) => setTimeout(r, 20));
      expect(m.getPikafishNnueStatus()).toEqual({
        phase: 'error',
        message: 'NNUE download request failed: Could not connect to server',
      });
      expect(rejections).toEqual([]);
    } finally {
      process.off('unhandledRejection', onRejection);
    }
  });

  it('joins a download already in flight', async () => {
    const host = installHost();
    const m = await load();
    const first = m.ensurePikafishNnue();
    m.prefetchPikafishNnue();
    await flush();
    expect(host.calls).toHaveLength(1);
    host.calls[0].resolve('/p');
    await first;
  });
});
