// The engine's network file in the interface: one host download at a time, its status for the screens'
// banners, and the background download started with the application.
//
// The host replies at once with the copy that ships among the application's resources (or the one
// downloaded earlier); only when neither has the expected size does it download, with progress events.

import { invoke, listen, type UnlistenFn } from '../../shell/bridge/host';
import { isHostRuntime } from '../../shell/persistence/browserStorage';
import { DATA_GATEWAY_ORIGIN } from '../../shell/remote/dataOrigin';
import desktopNnue from '../../../engine/data/pikafish.nnue.json';

export const PIKAFISH_NNUE_FILENAME = 'pikafish.nnue';
/** Where the desktop build downloads the network file from. */
export const PIKAFISH_DESKTOP_NNUE_DOWNLOAD_URL = `${DATA_GATEWAY_ORIGIN}/pikafish/desktop/${PIKAFISH_NNUE_FILENAME}`;
/** The exact size of our engine's network file (the file that ships with the application). */
export const PIKAFISH_DESKTOP_NNUE_SIZE: number = desktopNnue.size;
/** Its SHA-256 digest (hexadecimal); kept for reference, not checked. */
export const PIKAFISH_DESKTOP_NNUE_SHA256: string = desktopNnue.sha256;
/** The mobile build's file size; the desktop build does not use it. */
export const PIKAFISH_NNUE_SIZE = 51358819;

/** Payload of the host's `pikafish:nnue-progress` event. */
export interface NnueProgressPayload {
  bytesWritten: number;
  total: number;
}

export type NnueStatus =
  | { phase: 'idle' }
  | { phase: 'checking' }
  | { phase: 'downloading'; progress: { bytesWritten: number; fraction: number | null } }
  | { phase: 'ready'; path: string }
  | { phase: 'error'; message: string };

type Listener = (status: NnueStatus) => void;

let status: NnueStatus = { phase: 'idle' };
const listeners = new Set<Listener>();
let inFlight: Promise<string> | null = null;

function setStatus(next: NnueStatus): void {
  status = next;
  for (const listener of [...listeners]) listener(next);
}

export function getPikafishNnueStatus(): NnueStatus {
  return status;
}

/** Calls the listener at once with the current status, then on every change; gives the unsubscribe. */
export function subscribePikafishNnueStatus(listener: Listener): () => void {
  listeners.add(listener);
  listener(status);
  return () => {
    listeners.delete(listener);
  };
}

/** A path without a leading "file://". */
export function toNativeFilesystemPath(path: string): string {
  return path.startsWith('file://') ? path.slice('file://'.length) : path;
}

function progressOf(payload: NnueProgressPayload): { bytesWritten: number; fraction: number | null } {
  const bytesWritten = Number(payload?.bytesWritten) || 0;
  const total = Number(payload?.total);
  const fraction = total > 0 ? Math.min(bytesWritten / total, 0.99) : null;
  return { bytesWritten, fraction };
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

async function ensureOnce(): Promise<string> {
  setStatus({ phase: 'checking' });
  let settled = false;
  let unlisten: UnlistenFn | undefined;
  try {
    unlisten = await listen<NnueProgressPayload>('pikafish:nnue-progress', (payload) => {
      if (!settled) setStatus({ phase: 'downloading', progress: progressOf(payload) });
    });
    const path = await invoke<string>('pikafish_ensure_nnue', {
      url: PIKAFISH_DESKTOP_NNUE_DOWNLOAD_URL,
      expectedSize: PIKAFISH_DESKTOP_NNUE_SIZE,
    });
    settled = true;
    setStatus({ phase: 'ready', path });
    return path;
  } catch (error) {
    settled = true;
    setStatus({ phase: 'error', message: messageOf(error) });
    throw error;
  } finally {
    unlisten?.();
  }
}

/**
 * The host path of a network file of the expected size, downloading it when needed. Callers that come
 * while a call is in flight share it; after it settles the next call starts afresh.
 */
export function ensurePikafishNnue(): Promise<string> {
  if (!isHostRuntime()) return Promise.reject(new Error('The engine network file is only available in the desktop app'));
  if (!inFlight) {
    inFlight = ensureOnce().finally(() => {
      inFlight = null;
    });
  }
  return inFlight;
}

/** Starts the download in the background; a failure stays in the status. */
export function prefetchPikafishNnue(): void {
  if (!isHostRuntime()) return;
  ensurePikafishNnue().catch(() => undefined);
}
