// The game review with the records of other features looked up here: the saved position and the
// user-book item that the route names, once their stores have been read back.

import { useMemo } from 'react';
import { useSearchParams } from 'react-router';
import { useUserBooksStore, userBookItemById } from '../../books/userBooks';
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
  const item = useUserBooksStore((s) => (itemId ? userBookItemById(s.items, itemId) : undefined));
  const savedPosition = useMemo<RecordLookup>(() => (savedReady ? { ready: true, record: saved ?? null } : { ready: false }), [savedReady, saved]);
  const userBookItem = useMemo<RecordLookup>(() => (booksReady ? { ready: true, record: item ?? null } : { ready: false }), [booksReady, item]);
  const records = useMemo<ReviewRecordLookup>(() => ({ savedPosition, userBookItem }), [savedPosition, userBookItem]);
  return <GameReviewScreen records={records} />;
}
