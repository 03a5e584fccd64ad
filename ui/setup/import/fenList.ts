// FEN lists: one position per line, with titles taken from the file name.

import { boardFromFen, boardToFen, sideFromFen } from '../../board/rules/fen';
import { findKing } from '../../board/rules/legality';
import type { Board, Side } from '../../board/rules/model';
import { resolveSetupSideToMove } from '../../board/rules/setup';
import type { ImportProblem } from './types';

/** Lines after turning CR LF into LF, trimmed, without empty lines and lines beginning with "#". */
export function splitFenLines(text: string): string[] {
  return String(text ?? '')
    .replace(/\r\n/g, '\n')
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'));
}

/**
 * The file name without folders (up to the last "/": a backslash is a character of a name here) and
 * without its last extension; "FEN" when nothing is left.
 */
export function titleFromFileName(name: string): string {
  const text = String(name ?? '');
  const cut = text.lastIndexOf('/');
  const base = text.slice(cut + 1).trim();
  const dot = base.lastIndexOf('.');
  const stem = (dot >= 0 ? base.slice(0, dot) : base).trim();
  if (stem !== '') return stem;
  if (base !== '') return base;
  return 'FEN';
}

/** No titles for no entries, the title alone for one, "{title} (1)" … "{title} ({count})" otherwise. */
export function titlesForFileFens(name: string, count: number): string[] {
  if (!(count > 0)) return [];
  const title = titleFromFileName(name);
  if (count === 1) return [title];
  const out: string[] = [];
  for (let i = 1; i <= count; i++) out.push(`${title} (${i})`);
  return out;
}

/** The side a position starts with: its own side field, else the side in check, else Red. */
export function startSideFor(board: Board, fen: string): Side {
  const own = sideFromFen(fen);
  if (own) return own;
  const resolved = resolveSetupSideToMove(board);
  return resolved.ok ? resolved.side : 'red';
}

export interface ParsedFenEntry {
  fen: string;
  board: Board;
}

/** A tag line as PGN writes them: [Name "value"]. */
const TAG_LINE = /^\[([A-Za-z0-9_]+)\s+"(.*)"\]$/;

/**
 * Reads every line of a FEN list; a line that fails or lacks a king is counted as invalid, with its line
 * number in problems. Lists written as PGN tag lines are read too: the value of each [FEN "…"] line is the
 * position, and other tag lines (names, events) are passed over.
 */
export function parseImportFens(text: string): { ok: ParsedFenEntry[]; invalidCount: number; problems: ImportProblem[] } {
  const ok: ParsedFenEntry[] = [];
  const problems: ImportProblem[] = [];
  const lines = String(text ?? '').replace(/\r\n/g, '\n').split('\n');
  lines.forEach((raw, i) => {
    let line = raw.trim();
    if (line === '' || line.startsWith('#')) return;
    const tag = TAG_LINE.exec(line);
    if (tag) {
      if (tag[1].toUpperCase() !== 'FEN') return;
      line = tag[2].trim();
    }
    let board: Board;
    try {
      board = boardFromFen(line);
    } catch {
      problems.push({ kind: 'bad_position', imported: false, line: i + 1 });
      return;
    }
    if (!findKing(board, 'red') || !findKing(board, 'black')) {
      problems.push({ kind: 'bad_position', imported: false, line: i + 1 });
      return;
    }
    ok.push({ fen: boardToFen(board, startSideFor(board, line)), board });
  });
  return { ok, invalidCount: problems.length, problems };
}
