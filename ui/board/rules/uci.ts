// UCI squares and moves in the engine's coordinates (file letter a-i for columns 0-8, then the row 0-9,
// row 0 = Red's back rank), and the reader of engine "info" lines.

import type { BoardMove, Coord } from './model';

export interface UciInfo {
  depth: number | null;
  scoreCp: number | null;
  mate: number | null;
  pv: string | null;
}

const FILES = 'abcdefghi';

export function coordToUci(coord: Coord): string {
  return `${FILES[coord.col] ?? '?'}${coord.row}`;
}

/** Null for a text under 2 characters, a first character outside "a"-"i", or a row missing or outside 0-9. */
export function uciToCoord(text: string): Coord | null {
  if (typeof text !== 'string' || text.length < 2) return null;
  const col = FILES.indexOf(text[0]);
  if (col < 0) return null;
  const row = parseInt(text.slice(1), 10);
  if (!Number.isInteger(row) || row < 0 || row > 9) return null;
  return { col, row };
}

/** Squares are characters 1-2 and 3-4; anything after them is ignored. */
export function parseUciMove(text: string): BoardMove | null {
  if (typeof text !== 'string' || text.length < 4) return null;
  const from = uciToCoord(text.slice(0, 2));
  const to = uciToCoord(text.slice(2, 4));
  if (!from || !to) return null;
  return { from, to };
}

export function moveToUci(from: Coord, to: Coord): string {
  return coordToUci(from) + coordToUci(to);
}

function numberToken(token: string | undefined): number {
  return token === undefined ? NaN : Number(token);
}

/**
 * Reads depth, score and principal variation from an "info " line; null for any other line. Unknown tokens
 * are skipped, a later score overrides an earlier one, and "pv" takes every remaining token.
 */
export function parseUciInfoLine(line: string): UciInfo | null {
  if (typeof line !== 'string' || !line.startsWith('info ')) return null;
  const info: UciInfo = { depth: null, scoreCp: null, mate: null, pv: null };
  const tokens = line.trim().split(/\s+/);
  for (let i = 1; i < tokens.length; i++) {
    const token = tokens[i];
    if (token === 'depth') {
      info.depth = numberToken(tokens[i + 1]);
      i += 1;
    } else if (token === 'score') {
      const kind = tokens[i + 1];
      const value = numberToken(tokens[i + 2]);
      if (kind === 'cp') info.scoreCp = value;
      else if (kind === 'mate') info.mate = value;
      i += 2;
    } else if (token === 'pv') {
      info.pv = tokens.slice(i + 1).join(' ');
      break;
    }
  }
  return info;
}
