// Routes and record keys of user books.

export const ADD_BOOK_HREF = '/add-book';

export function userBookHref(bookId: string): string {
  return `/user-book/${encodeURIComponent(bookId)}`;
}

export function userBookItemHref(bookId: string, itemId: string): string {
  return `/user-book/${encodeURIComponent(bookId)}/${encodeURIComponent(itemId)}`;
}

/** The key of an item in the study-progress and bookmark stores. */
export function userBookRecordKey(itemId: string): string {
  return `user-book:${itemId}`;
}
