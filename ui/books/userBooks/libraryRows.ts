// The "My books" rows of the library home screen, as data: one row per book, newest first.

import { useMemo } from 'react';
import { userBookHref } from './routes';
import { useUserBooksStore } from './store';

export interface UserBookRow {
  id: string;
  href: string;
  title: string;
  itemCount: number;
  /** Removes the book and its items (ask first). */
  remove: () => void;
}

/** The rows, or null until the store has been read back (draw nothing then). An empty list: no books. */
export function useUserBookRows(): UserBookRow[] | null {
  const hydrated = useUserBooksStore((s) => s._hasHydrated);
  const books = useUserBooksStore((s) => s.books);
  const removeBook = useUserBooksStore((s) => s.removeBook);
  return useMemo(() => {
    if (!hydrated) return null;
    return books.map((book) => ({
      id: book.id,
      href: userBookHref(book.id),
      title: book.title,
      itemCount: book.itemCount,
      remove: () => void removeBook(book.id),
    }));
  }, [hydrated, books, removeBook]);
}
