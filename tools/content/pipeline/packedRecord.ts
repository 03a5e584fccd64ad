// The committed form of a long game record, about half the size: the main line's move pairs are written
// as arrays [red, red squares, black, black squares, other fields], squares as four digits
// (from col, from row, to col, to row), steps implied (1, 2, 3…). The content tool turns such a record
// back into the full one when it builds the server's folder (tools/content/payload.cpp), so what is
// served is exactly the record the pipeline made. A record that would not come back byte for byte is
// written in full.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { FromToPair } from '../../../ui/board/rules/game';
import { bookDataDir, itemSegment } from '../../../ui/books/cdn/dataPaths';
import type { Cuc, MovePair } from '../../../ui/books/study';

type PackedPair = [string | null, string | null, string | null, string | null, Record<string, unknown>?];

const squares = (ft: FromToPair | undefined): string | null => (ft ? `${ft[0][0]}${ft[0][1]}${ft[1][0]}${ft[1][1]}` : null);
const unsquares = (s: string): FromToPair => [
  [Number(s[0]), Number(s[1])],
  [Number(s[2]), Number(s[3])],
];

function packPair(p: MovePair): PackedPair {
  const { step: _step, red, black, redFromTo, blackFromTo, ...rest } = p;
  const packed: PackedPair = [red, squares(redFromTo), black, squares(blackFromTo)];
  if (Object.keys(rest).length > 0) packed.push(rest);
  return packed;
}

function unpackPair(p: PackedPair, index: number): MovePair {
  const [red, redSquares, black, blackSquares, rest] = p;
  const pair: MovePair = { step: index + 1, red, black };
  if (redSquares != null) pair.redFromTo = unsquares(redSquares);
  if (blackSquares != null) pair.blackFromTo = unsquares(blackSquares);
  return { ...pair, ...(rest ?? {}) } as MovePair;
}

/** Whether a record's main line is written packed: its pairs are arrays. */
export const isPacked = (record: { mainline?: { moves?: unknown } }): boolean => Array.isArray(record.mainline?.moves) && Array.isArray(record.mainline.moves[0]);

/** The full record of a packed one (the same as the content tool's expansion). */
export function unpackRecord(record: unknown): Cuc {
  const r = record as Cuc & { mainline: { moves: unknown[] } };
  if (!isPacked(r)) return r;
  return { ...r, mainline: { ...r.mainline, moves: (r.mainline.moves as PackedPair[]).map(unpackPair) } };
}

/** The full text of a committed record, packed or not (what the content tool serves, less its line break). */
export function fullRecordText(committed: string): string {
  const value: unknown = JSON.parse(committed);
  return value !== null && typeof value === 'object' && isPacked(value as Cuc) ? JSON.stringify(unpackRecord(value)) : committed;
}

/** The text to commit for a record: packed when that gives back the same text, else in full. */
export function recordSourceText(cuc: Cuc): string {
  const full = JSON.stringify(cuc);
  const fits = cuc.mainline.moves.every((p, i) => p.step === i + 1) && !cuc.mainline.footnotes && !cuc.methods && !cuc.cuoc;
  if (fits) {
    const packed = JSON.stringify({ ...cuc, mainline: { ...cuc.mainline, moves: cuc.mainline.moves.map(packPair) } });
    if (JSON.stringify(unpackRecord(JSON.parse(packed))) === full) return `${packed}\n`;
  }
  return `${full}\n`;
}

/** Writes a book's items again in their committed form (after `writeBook` wrote them in full). */
export function packBookItems(contentData: string, bookKey: string, items: ReadonlyMap<number, Cuc>): void {
  for (const [id, cuc] of items) writeFileSync(join(contentData, bookDataDir(bookKey), `${itemSegment(bookKey, id)}.json`), recordSourceText(cuc));
}
