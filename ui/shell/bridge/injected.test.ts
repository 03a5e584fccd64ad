// The host's page script (injected.js) in a fresh window per test, with a stand-in for WebKit's
// message handler that answers like the host does: a JSON text {ok, value} or {ok: false, error}.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Window } from 'happy-dom';

const SCRIPT = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'injected.js'), 'utf8');

interface Sent {
  token: string;
  cmd: string;
  args: Record<string, unknown>;
}

type Answer = (m: Sent) => { ok: boolean; value?: unknown; error?: string };

function load(answer: Answer, token = 'tok-123') {
  const win = new Window({ url: 'brenquist://app/' });
  const sent: Sent[] = [];
  // The test lays the host's globals onto the window piece by piece.
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  const w = win as unknown as Record<string, any>;
  w.webkit = {
    messageHandlers: {
      brenquist: {
        postMessage(this: unknown, text: string) {
          const m = JSON.parse(text) as Sent;
          sent.push(m);
          return Promise.resolve(JSON.stringify(answer(m)));
        },
      },
    },
  };
  const source = SCRIPT.replace('__BRENQUIST_TOKEN__', token);
  new Function('window', 'URL', 'console', source)(win, URL, console);
  return { win, w, sent };
}

const echo: Answer = (m) => {
  if (m.cmd === 'fail') return { ok: false, error: 'Command fail not found' };
  if (m.cmd === 'plugin:event|listen') return { ok: true, value: m.args.handler };
  return { ok: true, value: { cmd: m.cmd, args: m.args } };
};

describe('injected bridge', () => {
  it('sends the token, the name and the arguments and resolves with the reply value', async () => {
    const { w, sent } = load(echo);
    await expect(w.__BRENQUIST_IPC__.invoke('kv_get', { key: 'a' })).resolves.toEqual({
      cmd: 'kv_get',
      args: { key: 'a' },
    });
    await w.__BRENQUIST_IPC__.invoke('pikafish_start');
    expect(sent).toEqual([
      { token: 'tok-123', cmd: 'kv_get', args: { key: 'a' } },
      { token: 'tok-123', cmd: 'pikafish_start', args: {} },
    ]);
  });

  it('rejects with the plain error text', async () => {
    const { w } = load(echo);
    await expect(w.__BRENQUIST_IPC__.invoke('fail', {})).rejects.toBe('Command fail not found');
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    await expect(w.__BRENQUIST_IPC__.invoke('kv_set', cyclic)).rejects.toMatch(/^invalid arguments: /);
  });

  it('hands events to the handlers registered for them until they unlisten', async () => {
    const { w, sent } = load(echo);
    const a: unknown[] = [];
    const b: unknown[] = [];
    const idA = await w.__BRENQUIST_IPC__.listen('pikafish:output', (p: unknown) => a.push(p));
    const idB = await w.__BRENQUIST_IPC__.listen('pikafish:error', (p: unknown) => b.push(p));
    expect(sent.map((m) => m.args)).toEqual([
      { event: 'pikafish:output', handler: idA },
      { event: 'pikafish:error', handler: idB },
    ]);
    w.__BRENQUIST_EVENT__('pikafish:output', 'bestmove h2e2', [idA, idB]);
    w.__BRENQUIST_EVENT__('pikafish:error', { line: 'x' }, [idB]);
    expect(a).toEqual(['bestmove h2e2']);
    expect(b).toEqual([{ line: 'x' }]);
    await w.__BRENQUIST_IPC__.unlisten('pikafish:output', idA);
    w.__BRENQUIST_EVENT__('pikafish:output', 'late', [idA]);
    expect(a).toEqual(['bestmove h2e2']);
    expect(sent.at(-1)).toMatchObject({ cmd: 'plugin:event|unlisten', args: { event: 'pikafish:output', eventId: idA } });
  });

  it('keeps delivering when one handler throws', async () => {
    const { w } = load(echo);
    const got: unknown[] = [];
    const spy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const bad = await w.__BRENQUIST_IPC__.listen('e', () => {
      throw new Error('handler bug');
    });
    const good = await w.__BRENQUIST_IPC__.listen('e', (p: unknown) => got.push(p));
    w.__BRENQUIST_EVENT__('e', 1, [bad, good]);
    expect(got).toEqual([1]);
    spy.mockRestore();
  });

  it('defines its globals once and the page cannot replace them', () => {
    const { w } = load(echo);
    const ipc = w.__BRENQUIST_IPC__;
    expect(typeof w.__BRENQUIST__).toBe('object');
    expect(() => {
      'use strict';
      w.__BRENQUIST_IPC__ = { invoke: () => 'fake' };
    }).toThrow();
    expect(w.__BRENQUIST_IPC__).toBe(ipc);
  });

  it('does nothing outside the host', () => {
    const win = new Window({ url: 'https://app.test/' });
    new Function('window', 'URL', 'console', SCRIPT)(win, URL, console);
    expect((win as unknown as Record<string, unknown>).__BRENQUIST__).toBeUndefined();
  });

  it('sends new-tab web and mail links to the opener and leaves other clicks to the page', async () => {
    const { win, sent } = load(echo);
    const doc = win.document;
    const cases: Array<{ href: string; target?: string; ctrl?: boolean; opens: boolean }> = [
      { href: 'https://brenquist.app/privacy', target: '_blank', opens: true },
      { href: 'mailto:support@brenquist.app', target: '_blank', opens: true },
      { href: 'https://brenquist.app/terms', ctrl: true, opens: true },
      { href: 'https://brenquist.app/same-tab', opens: false },
      { href: 'brenquist://app/library', target: '_blank', opens: false },
      { href: 'file:///etc/passwd', target: '_blank', opens: false },
    ];
    for (const c of cases) {
      sent.length = 0;
      const a = doc.createElement('a');
      a.setAttribute('href', c.href);
      if (c.target) a.setAttribute('target', c.target);
      const span = doc.createElement('span');
      a.appendChild(span);
      doc.body.appendChild(a);
      const event = new win.MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ctrlKey: !!c.ctrl });
      span.dispatchEvent(event);
      await Promise.resolve();
      expect({ href: c.href, opened: sent.map((m) => m.cmd), prevented: event.defaultPrevented }).toEqual({
        href: c.href,
        opened: c.opens ? ['plugin:opener|open_url'] : [],
        prevented: c.opens,
      });
      if (c.opens) expect(sent[0].args).toEqual({ url: new URL(c.href).href });
    }
  });
});
