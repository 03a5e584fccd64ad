// The game review with the records of other features looked up here: the saved position and the
// user-book item that the route names, once their stores have been read back.

import { useEffect, useMemo, useState } from 'react';
import { useSearchParams } from 'react-router';
import { type UserBookItem, findUserBookItem, useUserBooksStore } from '../../books/userBooks';
import { GameReviewScreen } from '../../engine/review/GameReviewScreen';
import type { RecordLookup, ReviewRecordLookup } from '../../engine/review/reviewSource';
import { savedPositionById } from '../../setup/saved/model';
import { useSavedPositionsStore } from '../../setup/saved/store';

export default function GameReviewRoute() {
  const [query] = useSearchParams();
  const savedId = query.get('savedId');
  const itemId = query.get('userBookItemId');
  const savedReady = useSavedPositionsStore((s) => s._hasHydrated);
  const saved = useSavedPositionsStore((s) => savedPositionById(s.positions, savedId));
  const booksReady = useUserBooksStore((s) => s._hasHydrated);
  // the item is read with its game once the books are known (undefined while it is read)
  const [found, setFound] = useState<{ id: string; item: UserBookItem | null } | null>(null);
  useEffect(() => {
    if (!booksReady || !itemId) return;
    let live = true;
    void findUserBookItem(itemId).then((item) => {
      if (live) setFound({ id: itemId, item });
    });
    return () => {
      live = false;
    };
  }, [booksReady, itemId]);
  const itemKnown = !itemId || found?.id === itemId;
  const item = itemId && found?.id === itemId ? found.item : undefined;
  const savedPosition = useMemo<RecordLookup>(() => (savedReady ? { ready: true, record: saved ?? null } : { ready: false }), [savedReady, saved]);
  const userBookItem = useMemo<RecordLookup>(() => (booksReady && itemKnown ? { ready: true, record: item ?? null } : { ready: false }), [booksReady, itemKnown, item]);
  const records = useMemo<ReviewRecordLookup>(() => ({ savedPosition, userBookItem }), [savedPosition, userBookItem]);
  return <GameReviewScreen records={records} />;
}
