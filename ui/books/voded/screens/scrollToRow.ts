// The one-time scroll of a list to the remembered row: when the interface is idle, the row is brought to
// 35 % of the list's height; a row not laid out yet is tried again every 150 ms, a bounded number of times.

import { useEffect, useRef, type RefObject } from 'react';
import { cancelIdleCallbackHandle, retryBounded, scheduleIdleCallback } from '../../library/idle';

export const ROW_SCROLL_FRACTION = 0.35;

/** The scroll offset that puts a row whose top is at `rowTop` (list coordinates) at 35 % of the list. */
export function rowScrollTop(rowTop: number, rowHeight: number, listHeight: number, scrollHeight: number): number {
  const target = rowTop + rowHeight / 2 - listHeight * ROW_SCROLL_FRACTION;
  return Math.max(0, Math.min(target, Math.max(0, scrollHeight - listHeight)));
}

/** Tries once to scroll `list` to the row `[data-row="<rowKey>"]`; false when the row is not laid out. */
export function scrollListToRow(list: HTMLElement | null, rowKey: string): boolean {
  if (!list) return false;
  const row = list.querySelector<HTMLElement>(`[data-row="${CSS.escape(rowKey)}"]`);
  if (!row || row.offsetHeight === 0 || list.clientHeight === 0) return false;
  const top = row.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop;
  list.scrollTo({ top: rowScrollTop(top, row.offsetHeight, list.clientHeight, list.scrollHeight), behavior: 'smooth' });
  return true;
}

/**
 * Scrolls `listRef` once to the row `rowKey` as soon as `ready` holds and a row key is known (the store
 * read back, the data shown). Once it has scrolled, later changes of the key do not scroll again.
 */
export function useScrollToRowOnce(listRef: RefObject<HTMLElement | null>, rowKey: string | null, ready: boolean): void {
  const done = useRef(false);
  useEffect(() => {
    if (done.current || !ready || rowKey == null) return;
    let stop: (() => void) | null = null;
    const idle = scheduleIdleCallback(() => {
      stop = retryBounded(() => (done.current = scrollListToRow(listRef.current, rowKey)));
    });
    return () => {
      cancelIdleCallbackHandle(idle);
      stop?.();
    };
  }, [listRef, rowKey, ready]);
}
