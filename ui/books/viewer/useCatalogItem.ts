// A catalogue item for a route: loaded as `useAsyncCuc` loads it, with its previous and next items in
// reading order loaded in the background, so that paging usually finds them cached.

import { useEffect } from 'react';
import { adjacentItems, getCachedItem, loadItem } from '../catalog';
import { useAsyncCuc, type AsyncCucState } from './useAsyncCuc';

export function useCatalogItem(bookKey: string, itemId: number): { state: AsyncCucState; prevId: number | null; nextId: number | null } {
  const state = useAsyncCuc(
    `${bookKey}:${itemId}`,
    itemId,
    () => loadItem(bookKey, itemId),
    () => getCachedItem(bookKey, itemId),
  );
  const { prevId, nextId } = adjacentItems(bookKey, itemId);
  useEffect(() => {
    for (const id of [prevId, nextId]) if (id != null) loadItem(bookKey, id).catch(() => undefined);
  }, [bookKey, itemId, prevId, nextId]);
  return { state, prevId, nextId };
}
