import { describe, expect, it, vi } from 'vitest';
import {
  MODELS_READY_FLAG,
  RECOGNITION_LAYOUT_SIZE,
  RECOGNITION_POSE_SIZE,
  type RecognitionHost,
  type RecognitionModelStatus,
  createRecognitionModels,
  recognitionErrorKey,
} from './models';
import { type Deferred, deferred } from '../../shell/testing/deferred';

/** A host whose ensure call is answered by the test, with a progress event channel and a flag map. */
function fakeHost(desktop = true) {
  const flags = new Map<string, string>();
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const pending: Deferred<unknown>[] = [];
  const handlers = new Set<(p: unknown) => void>();
  let cachedReply: unknown = false;
  const host: RecognitionHost = {
    isDesktop: () => desktop,
    getFlag: (k) => flags.get(k) ?? null,
    setFlag: (k, v) => void flags.set(k, v),
    listen: async (_event, handler) => {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    invoke: (name, args) => {
      calls.push({ name, args });
      if (name === 'recognition_models_cached') return Promise.resolve(cachedReply);
      const d = deferred<unknown>();
      pending.push(d);
      return d.promise;
    },
  };
  return {
    host,
    flags,
    calls,
    pending,
    handlers,
    emit: (payload: unknown) => handlers.forEach((h) => h(payload)),
    setCached: (v: unknown) => (cachedReply = v),
  };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

describe('model manager', () => {
  it('single flight: callers during a run share it; the next call after it asks the host again', async () => {
    const h = fakeHost();
    const models = createRecognitionModels(h.host);
    const seen: RecognitionModelStatus['phase'][] = [];
    models.subscribe((s) => seen.push(s.phase));
    const a = models.ensure();
    const b = models.ensure();
    expect(a).toBe(b);
    await tick();
    expect(h.calls.filter((c) => c.name === 'recognition_ensure_models')).toHaveLength(1);
    expect(h.calls[0].args).toMatchObject({ poseSize: RECOGNITION_POSE_SIZE, layoutSize: RECOGNITION_LAYOUT_SIZE });
    h.emit({ file: 'pose', bytesWritten: 50, total: 100 });
    h.emit({ file: 'layout', bytesWritten: 100, total: 100 });
    h.emit({ file: 'layout', bytesWritten: 5, total: 0 });
    h.pending[0].resolve({ posePath: '/m/p.onnx', layoutPath: '/m/l.onnx' });
    await expect(a).resolves.toEqual({ posePath: '/m/p.onnx', layoutPath: '/m/l.onnx' });
    expect(seen).toEqual(['idle', 'checking', 'downloading', 'downloading', 'downloading', 'ready']);
    expect(h.handlers.size).toBe(0);
    expect(h.flags.get(MODELS_READY_FLAG)).toBe('1');
    const c = models.ensure();
    expect(c).not.toBe(a);
    await tick();
    expect(h.calls.filter((x) => x.name === 'recognition_ensure_models')).toHaveLength(2);
    h.pending[1].resolve({ posePath: '/m/p.onnx', layoutPath: '/m/l.onnx' });
    await c;
  });

  it('progress fractions stop at 0.99 and are null without a total', async () => {
    const h = fakeHost();
    const models = createRecognitionModels(h.host);
    const fractions: (number | null)[] = [];
    models.subscribe((s) => s.phase === 'downloading' && fractions.push(s.progress.fraction));
    const run = models.ensure();
    await tick();
    for (const [w, t] of [
      [25, 100],
      [100, 100],
      [7, 0],
    ])
      h.emit({ file: 'pose', bytesWritten: w, total: t });
    h.pending[0].reject('model HTTP error: 404');
    await expect(run).rejects.toBe('model HTTP error: 404');
    expect(fractions).toEqual([0.25, 0.99, null]);
    expect(models.getStatus()).toEqual({ phase: 'error', message: 'model HTTP error: 404' });
    expect(h.handlers.size).toBe(0);
    expect(models.areCached()).toBe(false);
  });

  it('outside the desktop host a run fails at once', async () => {
    const h = fakeHost(false);
    const models = createRecognitionModels(h.host);
    await expect(models.ensure()).rejects.toThrow('not available in the browser');
    expect(await models.probeCached()).toBe(false);
    expect(h.calls).toHaveLength(0);
  });

  it.each([
    ['a true reply writes the flag', true, true],
    ['a false reply', false, false],
    ['a reply that is not true', 'yes', false],
  ])('probe: %s', async (_n, reply, expected) => {
    const h = fakeHost();
    h.setCached(reply);
    const models = createRecognitionModels(h.host);
    expect(await models.probeCached()).toBe(expected);
    expect(h.flags.get(MODELS_READY_FLAG) === '1').toBe(expected);
    expect(models.areCached()).toBe(expected);
  });

  it('a flag written by an earlier run answers without asking the host', async () => {
    const h = fakeHost();
    h.flags.set(MODELS_READY_FLAG, '1');
    expect(await createRecognitionModels(h.host).probeCached()).toBe(true);
    expect(h.calls).toHaveLength(0);
  });

  it('a storage failure while writing the flag is ignored', async () => {
    const h = fakeHost();
    h.host.setFlag = () => {
      throw new Error('quota');
    };
    const models = createRecognitionModels(h.host);
    const run = models.ensure();
    await tick();
    h.pending[0].resolve({ posePath: 'p', layoutPath: 'l' });
    await expect(run).resolves.toEqual({ posePath: 'p', layoutPath: 'l' });
  });
});

describe('error keys', () => {
  it.each([
    ['permission', 'boardSetup.recognize.permission'],
    ['clipboard_empty', 'boardSetup.recognize.pasteEmpty'],
    ['no_board', 'boardSetup.recognize.noBoard'],
    ['pose: no_board (corners)', 'boardSetup.recognize.noBoard'],
    ['image_unreadable', 'boardSetup.recognize.failed'],
    ['image_unreadable: bad header', 'boardSetup.recognize.failed'],
    ['model HTTP error: 404', 'boardSetup.recognize.failed'],
    ['singular H', 'boardSetup.recognize.failed'],
    ['layout must be 10×9', 'boardSetup.recognize.failed'],
    ['clipboard_empty now', 'boardSetup.recognize.failed'],
  ])('%j shows %s', (text, key) => {
    expect(recognitionErrorKey(text)).toBe(key);
  });
});

describe('published sizes and digests', () => {
  const load = async (profile: Record<string, unknown>) => {
    vi.resetModules();
    vi.doMock('@deploy/profile.json', () => ({ default: { dataGatewayOrigin: 'https://data.test', ...profile } }));
    try {
      return await import('./models');
    } finally {
      vi.doUnmock('@deploy/profile.json');
    }
  };
  const sha = (c: string) => c.repeat(64);

  it.each([
    ['the profile names the files', { fileSizes: { '4_v6-0301.onnx': 1234, 'nano_v3-0319.onnx': 5678 }, fileDigests: { '4_v6-0301.onnx': sha('a'), 'nano_v3-0319.onnx': sha('b') } }, [1234, 5678, sha('a'), sha('b')]],
    ['the profile names none', {}, [10704184, 31101356, sha('0'), sha('0')]],
    ['malformed entries are not taken', { fileSizes: { '4_v6-0301.onnx': -1, 'nano_v3-0319.onnx': '5678' }, fileDigests: { '4_v6-0301.onnx': 'A'.repeat(64) } }, [10704184, 31101356, sha('0'), sha('0')]],
  ])('%s', async (_name, profile, [pose, layout, poseSha, layoutSha]) => {
    const m = await load(profile);
    expect([m.RECOGNITION_POSE_SIZE, m.RECOGNITION_LAYOUT_SIZE, m.RECOGNITION_POSE_SHA256, m.RECOGNITION_LAYOUT_SHA256]).toEqual([pose, layout, poseSha, layoutSha]);
  });
});
