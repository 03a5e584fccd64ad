// One picked file to import rows, with the reader chosen by the file name's extension.

import { parseCblLibrary, parseCbrPosition } from './ccbridge';
import { parseImportFens, titleFromFileName, titlesForFileFens } from './fenList';
import { isCblFileName, isCbrFileName, isPgnFileName, isXqfFileName } from './fileNames';
import { decodeImportText } from './gbk';
import { parsePgnGames } from './pgn';
import { problemOfError } from './problems';
import type { ImportProblem, ImportRow, ImportedGame } from './types';
import { parseXqfPosition } from './xqf';

/** Files above this size are not read: no real record or list comes near it, and it bounds the work. */
export const MAX_IMPORT_FILE_BYTES = 32 * 1024 * 1024;

export interface ImportFileSource {
  name: string;
  /** The file's bytes (preferred: text files are decoded as UTF-8, or as GB18030 or Big5 when not valid UTF-8). */
  readBytes?: () => Promise<Uint8Array | ArrayBuffer>;
  /** The file's text, used only when readBytes is absent. */
  readText?: () => Promise<string>;
  groupPath?: string[];
  /** The size in bytes when known before reading. */
  size?: number;
}

/** "imp-", the time in milliseconds in base 36, "-", and up to 5 random base-36 characters. */
export function newImportRowId(now: number = Date.now(), random: () => number = Math.random): string {
  return `imp-${now.toString(36)}-${random().toString(36).slice(2, 7)}`;
}

class TooLargeError extends Error {}

async function readBytesOf(file: ImportFileSource): Promise<Uint8Array> {
  if (typeof file.size === 'number' && file.size > MAX_IMPORT_FILE_BYTES) throw new TooLargeError();
  if (!file.readBytes) {
    if (!file.readText) throw new Error('no reader');
    return new TextEncoder().encode(await file.readText());
  }
  const data = await file.readBytes();
  const bytes = data instanceof Uint8Array ? data : new Uint8Array(data);
  if (bytes.length > MAX_IMPORT_FILE_BYTES) throw new TooLargeError();
  return bytes;
}

async function readTextOf(file: ImportFileSource): Promise<string> {
  if (!file.readBytes && file.readText) {
    if (typeof file.size === 'number' && file.size > MAX_IMPORT_FILE_BYTES) throw new TooLargeError();
    const text = await file.readText();
    if (text.length > MAX_IMPORT_FILE_BYTES) throw new TooLargeError();
    return text;
  }
  return decodeImportText(await readBytesOf(file));
}

/** What one file gave: its rows, the number of games, lines or files that could not be read, and why. */
export interface ImportFileResult {
  rows: ImportRow[];
  invalidCount: number;
  /** Everything invalidCount counts and every line that stopped in a row's game, in file order. */
  problems: ImportProblem[];
}

function gameRow(game: ImportedGame, title: string, groupPath: string[] | undefined, fileName: string, fileChapter?: string): ImportRow {
  const row: ImportRow = { id: newImportRowId(), title, fen: game.fen, board: game.board };
  if (game.uciMoves.length > 0) row.uciMoves = game.uciMoves;
  if (game.moveTree.length > 0) row.moveTree = game.moveTree;
  if (game.gameInfo) row.gameInfo = game.gameInfo;
  if (groupPath) row.groupPath = groupPath;
  if (fileChapter !== undefined) row.fileChapter = fileChapter;
  if (game.problems) row.problems = game.problems.map((p) => ({ ...p, fileName, title }));
  return row;
}

/**
 * The rows' problems and the reader's own, in file order: by game or line number, the reader's first on a tie;
 * those of the whole file (a library that breaks off) last.
 */
function fileProblems(rows: ImportRow[], read: readonly ImportProblem[], fileName: string): ImportProblem[] {
  const all = [...read.map((p) => ({ ...p, fileName })), ...rows.flatMap((row) => row.problems ?? [])];
  const place = (p: ImportProblem) => p.game ?? p.line ?? Number.MAX_SAFE_INTEGER;
  return all
    .map((p, i) => ({ p, i }))
    .sort((a, b) => place(a.p) - place(b.p) || a.i - b.i)
    .map(({ p }) => p);
}

function failureProblem(error: unknown, fileName: string): ImportProblem {
  if (error instanceof TooLargeError) return { kind: 'too_large', imported: false, fileName };
  return { ...problemOfError(error), fileName };
}

/**
 * Reads one file into rows. Any failure (an unreadable file, a reader's error, a file over the size cap)
 * counts as one invalid file, keeping the rows made so far; the error text itself is not shown, its kind is
 * given in problems.
 */
export async function rowsFromImportFile(file: ImportFileSource): Promise<ImportFileResult> {
  const name = String(file.name ?? '');
  const fileTitle = titleFromFileName(name);
  const groupPath = file.groupPath && file.groupPath.length > 0 ? [...file.groupPath] : undefined;
  const rows: ImportRow[] = [];
  try {
    if (isXqfFileName(name) || isCbrFileName(name)) {
      const bytes = await readBytesOf(file);
      const game = isXqfFileName(name) ? parseXqfPosition(bytes) : parseCbrPosition(bytes);
      rows.push(gameRow(game, game.title?.trim() || fileTitle, groupPath, name));
      return { rows, invalidCount: 0, problems: fileProblems(rows, [], name) };
    }
    if (isCblFileName(name) || isPgnFileName(name)) {
      const library = isCblFileName(name);
      const read = library ? parseCblLibrary(await readBytesOf(file)) : parsePgnGames(await readTextOf(file));
      const titles = titlesForFileFens(name, read.ok.length);
      read.ok.forEach((game, i) => {
        rows.push(gameRow(game, game.title?.trim() || titles[i], groupPath, name, library ? fileTitle : undefined));
      });
      return { rows, invalidCount: read.invalidCount, problems: fileProblems(rows, read.problems, name) };
    }
    // Not trimmed, so the problems' line numbers are the file's own.
    const text = (await readTextOf(file)).replace(/\r\n/g, '\n');
    if (text.trim() === '') return { rows, invalidCount: 1, problems: [{ kind: 'no_game', imported: false, fileName: name }] };
    const read = parseImportFens(text);
    const titles = titlesForFileFens(name, read.ok.length);
    read.ok.forEach((entry, i) => {
      const row: ImportRow = { id: newImportRowId(), title: titles[i], fen: entry.fen, board: entry.board };
      if (groupPath) row.groupPath = groupPath;
      rows.push(row);
    });
    return { rows, invalidCount: read.invalidCount, problems: fileProblems(rows, read.problems, name) };
  } catch (error) {
    return { rows, invalidCount: 1, problems: [...fileProblems(rows, [], name), failureProblem(error, name)] };
  }
}
