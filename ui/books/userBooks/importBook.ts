// One import: pick files or a folder, read them, make one new book of the games and store it.

import {
  type FileChooser,
  type ImportPickResult,
  type ImportProblem,
  type PickedFile,
  isReadableRecordFile,
} from '../../setup/import';
import { isQuotaExceededError } from '../../shell/persistence';
import { countNodes, draftItemsFromImportRows } from './drafts';
import type { UserBook } from './types';

/** At most this many record files are read in one import. */
export const MAX_IMPORT_FILES = 2000;
/** At most this many bytes of record files are read in one import. */
export const MAX_IMPORT_BYTES = 64 * 1024 * 1024;
/** At most this many games go into one book. */
export const MAX_BOOK_GAMES = 5000;
/** At most this many moves (variations included) go into one book. */
export const MAX_BOOK_MOVES = 1_000_000;

export const IMPORT_LIMIT_VALUES = {
  files: MAX_IMPORT_FILES,
  megabytes: MAX_IMPORT_BYTES / (1024 * 1024),
  games: MAX_BOOK_GAMES,
} as const;

/** A text of the string tables with its values. */
export interface ImportNotice {
  key: string;
  values?: Record<string, string | number>;
}

export type ImportOutcome =
  | { ok: true; book: UserBook; problems: ImportProblem[] }
  | { ok: false; notice: ImportNotice | null; problems: ImportProblem[] };

export interface ImportBookDeps {
  createBook: (input: { title: string; drafts: ReturnType<typeof draftItemsFromImportRows>['drafts'] }) => UserBook | null;
  /** Resolves once the store's state is stored; rejects when it could not be. */
  save: () => Promise<void>;
  /** Takes a book back out of the store (after a failed save). */
  removeBook: (bookId: string) => void;
  untitled: string;
}

const TOO_LARGE: ImportNotice = { key: 'userBook.importTooLarge', values: IMPORT_LIMIT_VALUES };

const PICK_NOTICES: Record<string, string> = {
  empty: 'boardSetup.errors.fen_folder_empty',
  none_valid: 'boardSetup.errors.fen_none_valid',
  read: 'boardSetup.errors.fen_file_read',
};

/**
 * A chooser that answers no files (as a cancelled dialog would) when the choice is above the import's
 * limits, and says so through `tooLarge()`. In a folder only record files count.
 */
export function limitedChooser(choose: FileChooser, folder: boolean): { choose: FileChooser; tooLarge: () => boolean } {
  let over = false;
  return {
    tooLarge: () => over,
    choose: async () => {
      const files: PickedFile[] = await choose();
      const counted = folder ? files.filter(isReadableRecordFile) : files;
      const bytes = counted.reduce((sum, f) => sum + (typeof f.size === 'number' ? f.size : 0), 0);
      over = counted.length > MAX_IMPORT_FILES || bytes > MAX_IMPORT_BYTES;
      return over ? [] : files;
    },
  };
}

/** Turns a pick into a stored book; the save is awaited, and a failed one takes the book back out. */
export async function importBook(
  pick: (choose: FileChooser) => Promise<ImportPickResult>,
  choose: FileChooser,
  folder: boolean,
  deps: ImportBookDeps,
): Promise<ImportOutcome> {
  const limited = limitedChooser(choose, folder);
  const result = await pick(limited.choose);
  const problems = result.problems ?? [];
  if (limited.tooLarge()) return { ok: false, notice: TOO_LARGE, problems: [] };
  if (!result.ok) {
    const key = result.reason === 'cancelled' ? null : (PICK_NOTICES[result.reason] ?? 'boardSetup.errors.fen_file_read');
    return { ok: false, notice: key ? { key } : null, problems };
  }
  const moves = result.rows.reduce((sum, row) => sum + (row.moveTree ? countNodes(row.moveTree) : (row.uciMoves?.length ?? 0)), 0);
  if (result.rows.length > MAX_BOOK_GAMES || moves > MAX_BOOK_MOVES) return { ok: false, notice: TOO_LARGE, problems };
  const { root, drafts } = draftItemsFromImportRows(result.rows);
  let book: UserBook | null;
  try {
    book = deps.createBook({ title: root ?? deps.untitled, drafts });
  } catch (error) {
    if (isQuotaExceededError(error)) return { ok: false, notice: { key: 'boardSetup.errors.fen_storage_quota' }, problems };
    throw error;
  }
  if (!book) return { ok: false, notice: { key: 'boardSetup.errors.invalid_fen' }, problems };
  try {
    await deps.save();
  } catch (error) {
    deps.removeBook(book.id);
    const key = isQuotaExceededError(error) ? 'boardSetup.errors.fen_storage_quota' : 'userBook.saveFailed';
    return { ok: false, notice: { key }, problems };
  }
  return { ok: true, book, problems };
}
