// Loading one item for a route: a cached item is shown at once; otherwise the previous item stays on
// screen while the next loads. Only the answer of the latest request is ever used.

import { useEffect, useRef, useState } from 'react';
import { isNotFoundError, isOfflineError } from '../cdn';
import type { Cuc } from '../study';

export type AsyncCucState =
  | { status: 'loading' }
  | { status: 'ready'; cuc: Cuc; itemId: number }
  | { status: 'revalidating'; cuc: Cuc; itemId: number }
  | { status: 'missing'; itemId: number }
  | { status: 'error'; itemId: number; offline: boolean };

interface Tagged {
  key: string;
  state: AsyncCucState;
}

/** The state a finished load gives. */
export function settledState(itemId: number, outcome: { cuc: Cuc | null } | { error: unknown }): AsyncCucState {
  if ('cuc' in outcome) return outcome.cuc ? { status: 'ready', cuc: outcome.cuc, itemId } : { status: 'missing', itemId };
  if (isNotFoundError(outcome.error)) return { status: 'missing', itemId };
  return { status: 'error', itemId, offline: isOfflineError(outcome.error) };
}

/**
 * @param key     names the request (e.g. book key and item id); a new key starts a new load
 * @param load    loads the item (null: not there)
 * @param cached  the item if it is already in memory
 */
export function useAsyncCuc(
  key: string,
  itemId: number,
  load: () => Promise<Cuc | null>,
  cached: () => Cuc | null,
): AsyncCucState {
  const [tagged, setTagged] = useState<Tagged>(() => {
    const hit = cached();
    return { key, state: hit ? { status: 'ready', cuc: hit, itemId } : { status: 'loading' } };
  });
  const latest = useRef(key);
  latest.current = key;

  let shown = tagged;
  if (tagged.key !== key) {
    const hit = cached();
    const prev = tagged.state;
    const state: AsyncCucState = hit
      ? { status: 'ready', cuc: hit, itemId }
      : prev.status === 'ready' || prev.status === 'revalidating'
        ? { status: 'revalidating', cuc: prev.cuc, itemId: prev.itemId }
        : { status: 'loading' };
    shown = { key, state };
    setTagged(shown);
  }

  const loadRef = useRef(load);
  loadRef.current = load;
  const readyNow = shown.state.status === 'ready' && shown.key === key;
  useEffect(() => {
    if (readyNow) return;
    let live = true;
    const settle = (outcome: { cuc: Cuc | null } | { error: unknown }) => {
      // an answer for an earlier request never replaces the current item
      if (!live || latest.current !== key) return;
      setTagged({ key, state: settledState(itemId, outcome) });
    };
    loadRef.current().then(
      (cuc) => settle({ cuc }),
      (error: unknown) => settle({ error }),
    );
    return () => {
      live = false;
    };
  }, [key, itemId, readyNow]);

  return shown.state;
}
