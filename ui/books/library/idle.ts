// Work deferred until the interface is idle, and retries that give up.

export type IdleHandle = { kind: 'idle'; id: number } | { kind: 'timer'; id: ReturnType<typeof setTimeout> };

/** Runs `callback` when the page is idle (its idle callback), else after 1 ms. */
export function scheduleIdleCallback(callback: () => void): IdleHandle {
  if (typeof window !== 'undefined' && typeof window.requestIdleCallback === 'function') {
    return { kind: 'idle', id: window.requestIdleCallback(() => callback()) };
  }
  return { kind: 'timer', id: setTimeout(callback, 1) };
}

export function cancelIdleCallbackHandle(handle: IdleHandle | null | undefined): void {
  if (!handle) return;
  if (handle.kind === 'idle') window.cancelIdleCallback(handle.id);
  else clearTimeout(handle.id);
}

export interface RetryTimers {
  set: (run: () => void, ms: number) => unknown;
  clear: (handle: unknown) => void;
}

const REAL_TIMERS: RetryTimers = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * Calls `attempt` now and, while it answers false, again every `delayMs`, at most `maxAttempts` times
 * in all (a row that never gets laid out must not keep the page busy). Returns a cancel function.
 */
export function retryBounded(attempt: () => boolean, { delayMs = 150, maxAttempts = 10 } = {}, timers: RetryTimers = REAL_TIMERS): () => void {
  let handle: unknown = null;
  let cancelled = false;
  let tries = 0;
  const run = () => {
    handle = null;
    if (cancelled) return;
    tries++;
    if (attempt() || tries >= maxAttempts) return;
    handle = timers.set(run, delayMs);
  };
  run();
  return () => {
    cancelled = true;
    if (handle !== null) timers.clear(handle);
  };
}
