// Store "bookmarks": items saved for review, by record key, with the time each was saved.

import { createPersistedStore } from '../../shell/persistence';

export interface BookmarkState {
  bookmarks: Record<string, number>;
  /** Removes the key when present, else adds it with `now`. */
  toggleBookmark: (key: string, now?: number) => void;
}

function cleanBookmarks(value: unknown): Record<string, number> {
  const out: Record<string, number> = {};
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return out;
  for (const [k, v] of Object.entries(value)) if (typeof v === 'number' && Number.isFinite(v)) out[k] = v;
  return out;
}

export const useBookmarkStore = createPersistedStore<BookmarkState, { bookmarks: Record<string, number> }>(
  {
    name: 'bookmarks',
    version: 0,
    partialize: (s) => ({ bookmarks: s.bookmarks }),
    merge: (stored, current) => ({ ...current, bookmarks: cleanBookmarks(stored?.bookmarks) }),
  },
  (set, get) => ({
    bookmarks: {},
    toggleBookmark: (key, now = Date.now()) => {
      const { [key]: present, ...rest } = get().bookmarks;
      set({ bookmarks: present !== undefined ? rest : { ...get().bookmarks, [key]: now } });
    },
  }),
);

/** The bookmarked keys, newest first. */
export function bookmarkedKeys(bookmarks: Record<string, number>): string[] {
  return Object.entries(bookmarks)
    .sort((a, b) => b[1] - a[1])
    .map(([k]) => k);
}
