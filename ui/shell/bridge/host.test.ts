// The interface's bridge module over the host's page script, as it runs inside the host.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { hostGlobalPresent, invoke, listen } from './host';

const SCRIPT = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'injected.js'), 'utf8');

describe('host bridge module', () => {
  it('rejects outside the host', async () => {
    expect(hostGlobalPresent()).toBe(false);
    await expect(invoke('kv_get', { key: 'a' })).rejects.toBe('host bridge unavailable');
  });

  it('calls commands and listens to events through the page script', async () => {
    const handlers = new Map<string, number>();
    (window as unknown as Record<string, unknown>).webkit = {
      messageHandlers: {
        brenquist: {
          postMessage(text: string) {
            const m = JSON.parse(text);
            let reply: unknown = { ok: true, value: null };
            if (m.cmd === 'plugin:app|version') reply = { ok: true, value: '1.2.9' };
            if (m.cmd === 'kv_set' && m.args.value === undefined)
              reply = { ok: false, error: 'invalid args `value` for command `kv_set`: command kv_set missing required key value' };
            if (m.cmd === 'plugin:event|listen') handlers.set(m.args.event, m.args.handler);
            return Promise.resolve(JSON.stringify(reply));
          },
        },
      },
    };
    new Function(SCRIPT.replace('__BRENQUIST_TOKEN__', 't'))();
    expect(hostGlobalPresent()).toBe(true);
    await expect(invoke('plugin:app|version')).resolves.toBe('1.2.9');
    await expect(invoke('kv_set', { key: 'a' })).rejects.toMatch(/missing required key value$/);
    const got: string[] = [];
    const stop = await listen<string>('pikafish:output', (line) => got.push(line));
    const deliver = (window as unknown as Record<string, (e: string, p: unknown, ids: number[]) => void>)
      .__BRENQUIST_EVENT__;
    deliver('pikafish:output', 'uciok', [handlers.get('pikafish:output')!]);
    stop();
    deliver('pikafish:output', 'after stop', [handlers.get('pikafish:output')!]);
    expect(got).toEqual(['uciok']);
  });
});
