// A scripted stand-in for the desktop host's bridge, for tests: a key-value map behind kv_get,
// kv_set and kv_remove, with failures and delays that a test sets per command, a log of calls, and
// host events that a test emits to the page's listeners.

export interface FakeHostCall {
  name: string;
  args: Record<string, unknown>;
}

type Handler = (args: Record<string, unknown>) => unknown | Promise<unknown>;

export interface FakeHost {
  kv: Map<string, string>;
  calls: FakeHostCall[];
  /** Commands issued and answered, in the order they finished. */
  finished: FakeHostCall[];
  /** Makes every call of `name` fail with `message` (until `succeed`). */
  fail(name: string, message?: string): void;
  succeed(name: string): void;
  /** Delays each answer of `name` by `ms` (real or fake timers). */
  delay(name: string, ms: number): void;
  /** Answers `name` with a handler of the test's own. */
  handle(name: string, handler: Handler): void;
  /** Delivers a host event to the page's listeners of that event. */
  emit(event: string, payload: unknown): void;
  /** Number of listeners of an event. */
  listening(event: string): number;
  /** Removes the globals. */
  uninstall(): void;
}

export function installFakeHost(initial: Record<string, string> = {}): FakeHost {
  const kv = new Map(Object.entries(initial));
  const failures = new Map<string, string>();
  const delays = new Map<string, number>();
  const handlers = new Map<string, Handler>();
  const calls: FakeHostCall[] = [];
  const finished: FakeHostCall[] = [];
  const listeners = new Map<number, { event: string; fn: (payload: unknown) => void }>();
  let nextListener = 1;

  const builtin: Record<string, Handler> = {
    kv_get: ({ key }) => kv.get(String(key)) ?? null,
    kv_set: ({ key, value }) => {
      kv.set(String(key), String(value));
      return null;
    },
    kv_remove: ({ key }) => {
      kv.delete(String(key));
      return null;
    },
  };

  const ipc = {
    async invoke(name: string, args: Record<string, unknown>) {
      const call = { name, args };
      calls.push(call);
      const ms = delays.get(name);
      if (ms) await new Promise((resolve) => setTimeout(resolve, ms));
      const failure = failures.get(name);
      if (failure !== undefined) throw failure;
      const handler = handlers.get(name) ?? builtin[name];
      if (!handler) throw `unknown command: ${name}`;
      const result = await handler(args);
      finished.push(call);
      return result;
    },
    async listen(event: string, fn: (payload: unknown) => void) {
      const id = nextListener++;
      listeners.set(id, { event, fn });
      return id;
    },
    async unlisten(_event: string, id: number) {
      listeners.delete(id);
    },
  };

  window.__BRENQUIST__ = {};
  window.__BRENQUIST_IPC__ = ipc;

  return {
    kv,
    calls,
    finished,
    fail: (name, message = `${name} failed`) => void failures.set(name, message),
    succeed: (name) => void failures.delete(name),
    delay: (name, ms) => void delays.set(name, ms),
    handle: (name, handler) => void handlers.set(name, handler),
    emit: (event, payload) => {
      for (const l of [...listeners.values()]) if (l.event === event) l.fn(payload);
    },
    listening: (event) => [...listeners.values()].filter((l) => l.event === event).length,
    uninstall: () => {
      delete window.__BRENQUIST__;
      delete window.__BRENQUIST_IPC__;
    },
  };
}
