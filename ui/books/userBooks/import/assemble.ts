// Reading an import's files into one new book, file by file: the work the import worker does (and the
// page itself, where no worker can be started). The games stay here until the book is made, so that
// only small tallies and, at the end, the book's stored texts cross to the page.

import { type ImportFileSource, type ImportProblem, type ImportRow, rowsFromImportFile } from '../../../setup/import';
import { countNodes, draftItemsFromImportRows } from '../drafts';
import { type PreparedBook, prepareBook } from '../records';

/** One file as the page hands it over: its bytes (or why they could not be read) and where it lies. */
export interface ImportFileInput {
  name: string;
  groupPath?: string[];
  size?: number;
  bytes?: Uint8Array;
  /** The page could not read the file. */
  unreadable?: boolean;
}

/** What one file gave. */
export interface FileTally {
  invalidCount: number;
  problems: ImportProblem[];
  games: number;
  /** Moves of its games, variations included. */
  moves: number;
}

export interface FinishInput {
  untitled: string;
  now: number;
  /** Ids already in use. */
  taken: string[];
}

export class BookAssembler {
  private rows: ImportRow[] = [];

  async addFile(input: ImportFileInput): Promise<FileTally> {
    const source: ImportFileSource = {
      name: input.name,
      readBytes: async () => {
        if (input.unreadable || !input.bytes) throw new Error('file could not be read');
        return input.bytes;
      },
    };
    if (typeof input.size === 'number') source.size = input.size;
    if (input.groupPath && input.groupPath.length > 0) source.groupPath = input.groupPath;
    const read = await rowsFromImportFile(source);
    let moves = 0;
    for (const row of read.rows) {
      // the board and the problems are not kept: the book needs neither
      const { board: _, problems: __, ...kept } = row;
      this.rows.push(kept as ImportRow);
      moves += row.moveTree ? countNodes(row.moveTree) : (row.uciMoves?.length ?? 0);
    }
    return { invalidCount: read.invalidCount, problems: read.problems, games: read.rows.length, moves };
  }

  /** The book of every game read (its title the shared folder's name, else `untitled`); null when none has a title. */
  finish(input: FinishInput): PreparedBook | null {
    const { root, drafts } = draftItemsFromImportRows(this.rows);
    this.rows = [];
    return prepareBook({ title: root ?? input.untitled, drafts, now: input.now, taken: input.taken });
  }
}

/** A request to the worker, with the number its answer carries. */
export type ImportRequest =
  | { id: number; type: 'file'; input: ImportFileInput }
  | { id: number; type: 'finish'; input: FinishInput };

export type ImportReply =
  | { id: 0; type: 'ready' }
  | { id: number; type: 'tally'; tally: FileTally }
  | { id: number; type: 'book'; prepared: PreparedBook | null }
  | { id: number; type: 'error'; message: string };

/** Answers one request (requests are answered one after another, in the order they came). */
export async function answerImportRequest(assembler: BookAssembler, request: ImportRequest): Promise<ImportReply> {
  try {
    if (request.type === 'file') return { id: request.id, type: 'tally', tally: await assembler.addFile(request.input) };
    return { id: request.id, type: 'book', prepared: assembler.finish(request.input) };
  } catch (error) {
    return { id: request.id, type: 'error', message: error instanceof Error ? error.message : String(error) };
  }
}
