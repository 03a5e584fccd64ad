// The engine object: thin wrappers over the host's four engine commands and its two output events.
//
// Each event is subscribed once through the host bridge for the life of the page; listeners added here
// join a plain set at once, so a listener added before a command is sent never misses its answer
// (`start` waits until both host subscriptions exist before it starts the engine).

import { invoke, listen } from '../../shell/bridge/host';
import { isHostRuntime } from '../../shell/persistence/browserStorage';

export const ENGINE_NOT_AVAILABLE_MESSAGE =
  'Pikafish is not available in the browser. Use the macOS/Windows desktop app or iOS/Android.';

export interface EngineSubscription {
  remove(): void;
}

type OutputListener = (event: { line: string }) => void;
type ErrorListener = (event: { message: string }) => void;

/** Splits an event payload into trimmed, non-empty lines. */
export function splitEngineLines(payload: unknown): string[] {
  if (typeof payload !== 'string') return [];
  return payload
    .split(/\r?\n/)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}

const outputListeners = new Set<OutputListener>();
const errorListeners = new Set<ErrorListener>();
let subscribed: Promise<void> | null = null;

function deliver<T>(set: Set<(e: T) => void>, event: T): void {
  for (const fn of [...set]) {
    try {
      fn(event);
    } catch (error) {
      console.error('engine listener failed', error);
    }
  }
}

/** Subscribes to both host events once; later calls share the first subscription. */
function ensureHostSubscriptions(): Promise<void> {
  if (!isHostRuntime()) return Promise.resolve();
  if (!subscribed) {
    subscribed = Promise.all([
      listen<string>('pikafish:output', (payload) => {
        for (const line of splitEngineLines(payload)) deliver(outputListeners, { line });
      }),
      listen<string>('pikafish:error', (payload) => {
        for (const message of splitEngineLines(payload)) deliver(errorListeners, { message });
      }),
    ]).then(
      () => undefined,
      (error: unknown) => {
        subscribed = null;
        throw error;
      },
    );
  }
  return subscribed;
}

/** Starts the engine on the host; rejects with the host's error text. */
export async function start(): Promise<void> {
  if (!isHostRuntime()) throw new Error(ENGINE_NOT_AVAILABLE_MESSAGE);
  await ensureHostSubscriptions();
  await invoke('pikafish_start');
}

/** Writes one command line (without its line feed); host errors are not reported. */
export function sendCommand(line: string): void {
  if (!isHostRuntime()) throw new Error(ENGINE_NOT_AVAILABLE_MESSAGE);
  invoke('pikafish_send', { line }).catch(() => undefined);
}

export async function stop(): Promise<void> {
  if (!isHostRuntime()) return;
  await invoke('pikafish_stop');
}

export function setNetworkPath(path: string): void {
  if (!isHostRuntime()) return;
  invoke('pikafish_set_network_path', { path }).catch(() => undefined);
}

export function addOutputListener(fn: OutputListener): EngineSubscription {
  outputListeners.add(fn);
  void ensureHostSubscriptions().catch(() => undefined);
  return { remove: () => void outputListeners.delete(fn) };
}

export function addErrorListener(fn: ErrorListener): EngineSubscription {
  errorListeners.add(fn);
  void ensureHostSubscriptions().catch(() => undefined);
  return { remove: () => void errorListeners.delete(fn) };
}

export const PikafishEngine = { start, sendCommand, stop, setNetworkPath, addOutputListener, addErrorListener };
export type PikafishEngineApi = typeof PikafishEngine;
