// Play against the engine with the book item that the route names looked up here: `book` (a book's route
// segment) and a numeric `id`, unless a `fen` is given, which wins. The item loads as the viewer loads it;
// the pager records the visit and moves the route to the neighbouring item with its title.

import { useCallback, useMemo } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import {
  adjacentItems,
  bookKeyFromPath,
  bookPathSegment,
  itemDisplayTitle,
  itemPlayHref,
  itemUnit,
  resolveItemLocation,
  useCatalogVisitStore,
  type BookKey,
} from '../../books/catalog';
import { itemTitlePath, useCatalogOverlay } from '../../books/overlays';
import { useCatalogItem } from '../../books/viewer/useCatalogItem';
import { PlayScreen, type PlayBookItem } from '../../engine/play/screen/PlayScreen';

/** The book and item the query names, or null (then the game is a free one or from the given FEN). */
export function bookItemOfQuery(query: URLSearchParams): { bookKey: BookKey; itemId: number } | null {
  if (query.get('fen')?.trim()) return null;
  const bookKey = bookKeyFromPath(query.get('book') ?? '');
  const idText = query.get('id')?.trim() ?? '';
  const itemId = idText === '' ? NaN : Number(idText);
  return bookKey && Number.isFinite(itemId) ? { bookKey, itemId } : null;
}

function BookItemPlay({ bookKey, itemId }: { bookKey: BookKey; itemId: number }) {
  const navigate = useNavigate();
  const setLastVisit = useCatalogVisitStore((s) => s.setLastVisit);
  const { text } = useCatalogOverlay(bookKey);
  const { state } = useCatalogItem(bookKey, itemId);
  const [query] = useSearchParams();
  // The pager writes the title it can read when pressed; if the book's translation had not loaded yet,
  // that is the item's own title, which the header shows translated once the translation comes.
  const routeTitle = query.get('title')?.trim() ?? '';
  const own = itemDisplayTitle(bookKey, itemId);
  const title = own && routeTitle === own ? text(itemTitlePath(itemId), own) : undefined;

  const goTo = useCallback(
    (id: number | null) => {
      if (id == null) return undefined;
      return () => {
        setLastVisit(bookKey, { itemBookKey: bookKey, itemId: id });
        const own = itemDisplayTitle(bookKey, id);
        navigate(itemPlayHref(bookKey, id, own ? text(itemTitlePath(id), own) : ''), { replace: true });
      };
    },
    [bookKey, navigate, setLastVisit, text],
  );

  const book = useMemo<PlayBookItem>(() => {
    switch (state.status) {
      case 'loading':
        return { status: 'loading' };
      case 'missing':
        return { status: 'missing', itemId: state.itemId, unit: itemUnit(bookKey) };
      case 'error':
        return { status: 'error', offline: state.offline };
      default: {
        // while the next item loads, the one shown keeps its game and its pager
        const { prevId, nextId } = adjacentItems(bookKey, state.itemId);
        return {
          status: 'ready',
          segment: bookPathSegment(bookKey),
          itemId: state.itemId,
          fen: state.cuc.initialFen,
          source: resolveItemLocation(bookKey, state.itemId) ?? undefined,
          onPrev: goTo(prevId),
          onNext: goTo(nextId),
        };
      }
    }
  }, [state, bookKey, goTo]);

  return <PlayScreen book={book} title={title} />;
}

export default function PlayRoute() {
  const [query] = useSearchParams();
  const item = bookItemOfQuery(query);
  return item ? <BookItemPlay bookKey={item.bookKey} itemId={item.itemId} /> : <PlayScreen />;
}
