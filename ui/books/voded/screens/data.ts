// Hooks reading the lazily loaded catalogue files for a screen.

import { useEffect, useState } from 'react';
import {
  getVodedBookSessions,
  getVodedSessionIndex,
  peekVodedBookSessions,
  peekVodedSessionIndex,
  type VodedBookSessions,
  type VodedSessionIndex,
} from '../catalog';

export type Loaded<T> = { status: 'loading' } | { status: 'ready'; value: T } | { status: 'missing' };

function useLoadedFile<T>(key: string, peek: () => T | null | undefined, load: () => Promise<T | null>): Loaded<T> {
  const settled = (v: T | null | undefined): Loaded<T> | null =>
    v === undefined ? null : v === null ? { status: 'missing' } : { status: 'ready', value: v };
  const [state, setState] = useState<{ key: string; loaded: Loaded<T> }>(() => ({ key, loaded: settled(peek()) ?? { status: 'loading' } }));
  const current = state.key === key ? state.loaded : (settled(peek()) ?? { status: 'loading' });
  const pending = current.status === 'loading';
  useEffect(() => {
    if (!pending) return;
    let live = true;
    load().then(
      (v) => live && setState({ key, loaded: v ? { status: 'ready', value: v } : { status: 'missing' } }),
      () => live && setState({ key, loaded: { status: 'missing' } }),
    );
    return () => {
      live = false;
    };
    // `load` and `peek` follow `key`
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, pending]);
  return current;
}

export const useBookSessions = (slug: string): Loaded<VodedBookSessions> =>
  useLoadedFile(slug, () => peekVodedBookSessions(slug), () => getVodedBookSessions(slug));

/** A session's index; `session` null (a bad route number) is missing at once. */
export function useSessionIndex(slug: string, session: number | null): Loaded<VodedSessionIndex> {
  const loaded = useLoadedFile(
    `${slug}:${session}`,
    () => (session == null ? null : peekVodedSessionIndex(slug, session)),
    () => (session == null ? Promise.resolve(null) : getVodedSessionIndex(slug, session)),
  );
  return loaded;
}
