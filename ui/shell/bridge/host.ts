// The interface's one door to the desktop host: commands (invoke) and events (listen).
//
// Inside the host, a script injected at document start defines two globals:
//   window.__BRENQUIST__       the host's script API; its presence tells the interface it runs in the host
//   window.__BRENQUIST_IPC__   the bridge used below:
//       invoke(name, args) -> Promise   resolves with the reply value, rejects with the plain error text
//       listen(event, handler) -> Promise<number>   registers the handler (through plugin:event|listen)
//       unlisten(event, id) -> Promise<void>        drops it (through plugin:event|unlisten)
// Outside the host (a plain browser, tests) both are absent and invoke rejects.

export type UnlistenFn = () => void;

interface HostIpc {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
}

declare global {
  interface Window {
    __BRENQUIST__?: Record<string, unknown>;
    __BRENQUIST_IPC__?: HostIpc;
  }
}

function ipc(): HostIpc | undefined {
  return typeof window === 'undefined' ? undefined : window.__BRENQUIST_IPC__;
}

/** True when the interface runs inside the desktop host. */
export function hostGlobalPresent(): boolean {
  return typeof window !== 'undefined' && window.__BRENQUIST__ != null;
}

/** Calls a host command; rejects with the host's error text (a plain string). */
export async function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = ipc();
  if (!bridge) throw 'host bridge unavailable';
  return (await bridge.invoke(name, args)) as T;
}

/** Subscribes to a host event by name; the returned function unsubscribes. */
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  const bridge = ipc();
  if (!bridge) throw 'host bridge unavailable';
  const id = await bridge.listen(event, handler as (payload: unknown) => void);
  return () => {
    void bridge.unlisten(event, id).catch(() => undefined);
  };
}
