// The user's own books made from imported records.

export type { DraftItem, UserBook, UserBookItem } from './types';
export {
  chapterPathKey,
  chapterPathLabel,
  chapterPathOf,
  chapterPathPrefixes,
  parseChapterPath,
  pathStartsWith,
  pathsEqual,
} from './chapters';
export { copyMoveTree, countNodes, draftItemsFromImportRows } from './drafts';
export { type UserBookTreeNode, adjacentUserBookItemIds, userBookCatalogTree } from './catalogTree';
export { cucFromUserBookItem } from './toCuc';
export {
  IMPORT_LIMIT_VALUES,
  type ImportNotice,
  MAX_BOOK_GAMES,
  MAX_BOOK_MOVES,
  MAX_IMPORT_BYTES,
  MAX_IMPORT_FILES,
  type ImportProgress,
  importBook,
} from './importBook';
export { type BookImport, useBookImport } from './useBookImport';
export {
  findUserBookItem,
  loadUserBookEntries,
  loadUserBookItem,
  pruneUserBookLastItems,
  readLegacyUserBooks,
  readUserBooksData,
  saveUserBooksNow,
  useUserBookEntries,
  useUserBooksStore,
  userBookById,
  userBookItemsOf,
} from './store';
export { type PreparedBook, type UserBookEntry, bookIndexKey, bookPartKey, prepareBook } from './records';
export { ADD_BOOK_HREF, userBookHref, userBookItemHref, userBookRecordKey } from './routes';
export { type UserBookRow, useUserBookRows } from './libraryRows';
