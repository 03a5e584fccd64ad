// One import: pick files or a folder, read them, make one new book of the games and store it.

import {
  type FileChooser,
  type ImportFileSource,
  type ImportProblem,
  type PickedFile,
  MAX_IMPORT_FILE_BYTES,
  isReadableRecordFile,
  planImportPick,
} from '../../setup/import';
import { isQuotaExceededError } from '../../shell/persistence';
import type { ImportFileInput } from './import/assemble';
import { type BookReader, ImportStoppedError } from './import/bookReader';
import type { PreparedBook } from './records';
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

/** How far an import has come: files read of all, then the book being stored. */
export interface ImportProgress {
  phase: 'reading' | 'saving';
  done: number;
  total: number;
}

export interface ImportBookDeps {
  /** Starts the reading of this import's files (a worker, or the page's own). */
  startReader: () => Promise<BookReader>;
  /** Stores the new book; rejects (the store as before) when it cannot. */
  addBook: (prepared: PreparedBook) => Promise<UserBook>;
  /** Ids already in use. */
  takenIds: () => string[];
  untitled: string;
  onProgress?: (progress: ImportProgress) => void;
  /** Aborting stops the reading; nothing is stored then. */
  signal?: AbortSignal;
  now?: () => number;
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

/** A file's bytes, read on the page (host folders are read through the bridge) and handed over to the reader. */
async function fileInput(source: ImportFileSource): Promise<ImportFileInput> {
  const input: ImportFileInput = { name: source.name };
  if (source.groupPath) input.groupPath = source.groupPath;
  if (typeof source.size === 'number') {
    input.size = source.size;
    if (source.size > MAX_IMPORT_FILE_BYTES) return input; // refused unread
  }
  try {
    const data = await source.readBytes!();
    input.bytes = data instanceof Uint8Array ? data : new Uint8Array(data);
  } catch {
    input.unreadable = true;
  }
  return input;
}

/** Resolves as `work` does, or rejects with ImportStoppedError as soon as the signal aborts. */
function unlessStopped<T>(work: Promise<T>, signal: AbortSignal | undefined): Promise<T> {
  if (!signal) return work;
  if (signal.aborted) return Promise.reject(new ImportStoppedError());
  return new Promise<T>((resolve, reject) => {
    const stop = () => reject(new ImportStoppedError());
    signal.addEventListener('abort', stop, { once: true });
    work.then(resolve, reject).finally(() => signal.removeEventListener('abort', stop));
  });
}

type ReadOutcome = { ok: true; prepared: PreparedBook; problems: ImportProblem[] } | { ok: false; notice: ImportNotice | null; problems: ImportProblem[] };

/** Reads the chosen files with the reader into a prepared book. */
async function readBook(folder: boolean, choose: FileChooser, reader: () => Promise<BookReader>, deps: ImportBookDeps): Promise<ReadOutcome> {
  const limited = limitedChooser(choose, folder);
  const planned = await planImportPick(folder, limited.choose);
  if (limited.tooLarge()) return { ok: false, notice: TOO_LARGE, problems: [] };
  if (!planned.ok) {
    const key = planned.reason === 'cancelled' ? null : (PICK_NOTICES[planned.reason] ?? 'boardSetup.errors.fen_file_read');
    return { ok: false, notice: key ? { key } : null, problems: planned.problems ?? [] };
  }
  const { sources, skipped, emptyReason } = planned.plan;
  const { signal } = deps;
  const problems: ImportProblem[] = [];
  let games = 0;
  let moves = 0;
  let invalid = 0;
  const started = await unlessStopped(reader(), signal);
  const stop = () => started.close();
  signal?.addEventListener('abort', stop, { once: true });
  try {
    for (let i = 0; i < sources.length; i++) {
      deps.onProgress?.({ phase: 'reading', done: i, total: sources.length });
      const input = await unlessStopped(fileInput(sources[i]), signal);
      const tally = await unlessStopped(started.addFile(input), signal);
      problems.push(...tally.problems);
      games += tally.games;
      moves += tally.moves;
      invalid += tally.invalidCount;
      if (games > MAX_BOOK_GAMES || moves > MAX_BOOK_MOVES) return { ok: false, notice: TOO_LARGE, problems: [...problems, ...skipped] };
    }
    deps.onProgress?.({ phase: 'reading', done: sources.length, total: sources.length });
    const all = [...problems, ...skipped];
    if (games === 0) {
      const reason = invalid > 0 ? 'none_valid' : emptyReason;
      return { ok: false, notice: { key: PICK_NOTICES[reason] }, problems: all };
    }
    const prepared = await unlessStopped(
      started.finish({ untitled: deps.untitled, now: deps.now?.() ?? Date.now(), taken: deps.takenIds() }),
      signal,
    );
    if (!prepared) return { ok: false, notice: { key: 'boardSetup.errors.invalid_fen' }, problems: all };
    return { ok: true, prepared, problems: all };
  } finally {
    signal?.removeEventListener('abort', stop);
    started.close();
  }
}

/**
 * Picks files or a folder, reads them with the reader (progress told file by file; the signal stops it)
 * and stores one new book of their games. A stopped import stores nothing and gives no notice.
 */
export async function importBook(folder: boolean, choose: FileChooser, deps: ImportBookDeps): Promise<ImportOutcome> {
  let read: ReadOutcome;
  try {
    read = await readBook(folder, choose, deps.startReader, deps);
  } catch (error) {
    if (error instanceof ImportStoppedError) return { ok: false, notice: null, problems: [] };
    // the reader itself failed (its worker broke off, say): nothing was stored
    return { ok: false, notice: { key: 'boardSetup.errors.fen_file_read' }, problems: [] };
  }
  if (!read.ok) return read;
  deps.onProgress?.({ phase: 'saving', done: 0, total: read.prepared.book.itemCount });
  try {
    const book = await deps.addBook(read.prepared);
    return { ok: true, book, problems: read.problems };
  } catch (error) {
    const key = isQuotaExceededError(error) ? 'boardSetup.errors.fen_storage_quota' : 'userBook.saveFailed';
    return { ok: false, notice: { key }, problems: read.problems };
  }
}
