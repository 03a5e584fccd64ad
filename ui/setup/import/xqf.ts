// XQF records (".xqf"): a keyed piece table, GBK header texts and a depth-first stream of 8-byte move records.
// Every offset and length read from the file is checked against the data before use.

import { findKing } from '../../board/rules/legality';
import { type Board, type PieceType, type Side, emptyBoard, getSquare, pieceOf } from '../../board/rules/model';
import { resolveSetupSideToMove } from '../../board/rules/setup';
import { moveToUci } from '../../board/rules/uci';
import { decodeGbk } from './gbk';
import { type ReadDiagnostics, type RecordRead, importedGame, playCheckedMove, readMoveRecords } from './moves';
import { ImportError, StopLog } from './problems';
import { compactGameInfo, countTreeMoves } from './tree';
import type { ImportProblem, ImportedGame, MoveTreeNode } from './types';

export const XQF_MIN_LENGTH = 48;
export const XQF_MOVES_OFFSET = 1024;
export const XQF_MIN_LENGTH_WITH_MOVES = 1032;

export const XQF_OFFSETS = {
  version: 2,
  seed: 13,
  pieces: 16,
  result: 51,
  title: 80,
  event: 208,
  date: 272,
  site: 288,
  red: 304,
  black: 320,
} as const;

/** Piece types of the 16 entries of each side's half of the piece table. */
export const XQF_PIECE_ORDER: readonly PieceType[] = ['X', 'M', 'T', 'S', 'Tg', 'S', 'T', 'M', 'X', 'P', 'P', 'C', 'C', 'C', 'C', 'C'];

export const XQF_FLAG_CONTINUATION = 0xf0;
export const XQF_FLAG_ALTERNATIVE = 0x0f;
export const XQF_FLAG_BOTH = 0xff;

export interface XqfKeys {
  keyXY: number;
  keyXYf: number;
  keyXYt: number;
}

/** The simple keys of a version and seed: none for version 10, one key below 12, separate from/to keys from 12. */
export function xqfKeys(version: number, seed: number): XqfKeys {
  if (version === 10) return { keyXY: 0, keyXYf: 0, keyXYt: 0 };
  const t = (seed * seed * 13 + 111) % 65536;
  const keyXY = ((t % 256) * Math.floor(t / 256) * 13 + 111) % 256;
  if (version < 12) return { keyXY, keyXYf: keyXY, keyXYt: keyXY };
  return { keyXY, keyXYf: (keyXY & 0xe0) | 0x80, keyXYt: ((255 - keyXY) & 0xe0) | 0x80 };
}

/** The copyright text whose bytes, masked by the header keys, encipher the move data of versions 11 and up. */
const XQF_KEY_TEXT = '[(C) Copyright Mr. Dong Shiwei.]';

const square54 = (x: number) => (x * x * 54 + 221) & 0xff;

/**
 * How the piece table and the move records of one file are stored. "plain" records use the flags 0xF0 / 0x0F
 * and a plain comment length; "enciphered" records (versions 11 and up as written by the usual editors) have
 * every byte from offset 1024 shifted by a 32-byte key stream, flag bits 0x80 (continuation), 0x40
 * (alternative) and 0x20 (comment follows), and comment lengths offset by a header key.
 */
interface XqfLayout {
  kind: 'plain' | 'enciphered';
  /** Every entry of the decoded table was 255 or a square (a looser table counts less on a tie). */
  strict: boolean;
  table: number[];
  keyXYf: number;
  keyXYt: number;
  stream: number[] | null;
  commentKey: number;
  decodeComments: boolean;
}

function plainLayout(version: number, table: number[], keys: XqfKeys): XqfLayout {
  return { kind: 'plain', strict: true, table, keyXYf: keys.keyXYf, keyXYt: keys.keyXYt, stream: null, commentKey: 0, decodeComments: version <= 10 };
}

/** The layout of the enciphered versions (11 and up), from the header keys at 3 and 8-15. */
function encipheredLayout(bytes: Uint8Array, version: number): XqfLayout {
  const [sum, xy, xyf, xyt] = [bytes[12], bytes[13], bytes[14], bytes[15]];
  const keyXY = (square54(xy) * xy) & 0xff;
  const keyXYf = (square54(xyf) * keyXY) & 0xff;
  const keyXYt = (square54(xyt) * keyXYf) & 0xff;
  const mask = bytes[3];
  const keyBytes = [(sum & mask) | bytes[8], (xy & mask) | bytes[9], (xyf & mask) | bytes[10], (xyt & mask) | bytes[11]];
  const stream = Array.from({ length: 32 }, (_, i) => XQF_KEY_TEXT.charCodeAt(i) & keyBytes[i % 4]);
  let stored = Array.from(bytes.subarray(XQF_OFFSETS.pieces, XQF_OFFSETS.pieces + 32));
  if (version >= 12) {
    const moved = new Array<number>(32);
    for (let i = 0; i < 32; i++) moved[(i + keyXY + 1) & 31] = stored[i];
    stored = moved;
  }
  const table = stored.map((v) => (v - keyXY) & 0xff);
  return {
    kind: 'enciphered',
    // These writers leave pieces that are off the board with any value above 89, not only 255.
    strict: isValidTable(table),
    table: table.map((v) => (v > 89 ? 255 : v)),
    keyXYf,
    keyXYt,
    stream,
    commentKey: ((sum * 256 + xy) % 32000) + 767,
    decodeComments: true,
  };
}

const RESULTS: Readonly<Record<number, string>> = { 1: '1-0', 2: '0-1', 3: '1/2-1/2', 4: '1/2-1/2' };

function isValidTable(table: readonly number[]): boolean {
  return table.every((v) => v === 255 || v <= 89);
}

/** A header text: a length byte (1-max), then GBK bytes clipped at the end of the file. */
function headerText(bytes: Uint8Array, offset: number, max: number): string | undefined {
  if (offset >= bytes.length) return undefined;
  const length = bytes[offset];
  if (length === 0 || length > max) return undefined;
  const start = offset + 1;
  const text = decodeGbk(bytes.subarray(start, Math.min(bytes.length, start + length)));
  return text === '' ? undefined : text;
}

function squareOf(value: number) {
  return { col: Math.floor(value / 10), row: value % 10 };
}

interface RawXqfRecord {
  from: number;
  to: number;
  continuation: boolean;
  alternative: boolean;
  /** For the root record: whether any move follows. */
  hasMoves: boolean;
  comment: string;
}

/** Reads the record at pos with its comment; null when the record or its comment runs past the end. */
function readRawRecord(bytes: Uint8Array, pos: number, layout: XqfLayout): { record: RawXqfRecord; next: number } | null {
  const stream = layout.stream;
  const at = (p: number) => (stream ? (bytes[p] - stream[p & 31]) & 0xff : bytes[p]);
  const u32 = (p: number) => (at(p) | (at(p + 1) << 8) | (at(p + 2) << 16) | (at(p + 3) << 24)) >>> 0;
  let flagCont: boolean;
  let flagAlt: boolean;
  let hasMoves: boolean;
  let length = 0;
  let body: number;
  const tag = bytes.length - pos >= 4 ? at(pos + 2) : 0;
  if (layout.kind === 'plain') {
    if (bytes.length - pos < 8) return null;
    length = u32(pos + 4);
    body = pos + 8;
    flagCont = tag === XQF_FLAG_CONTINUATION || tag === XQF_FLAG_BOTH;
    flagAlt = tag === XQF_FLAG_ALTERNATIVE || tag === XQF_FLAG_BOTH;
    hasMoves = tag !== 0;
  } else {
    if (bytes.length - pos < 4) return null;
    body = pos + 4;
    if (tag & 0x20) {
      if (bytes.length - pos < 8) return null;
      length = u32(pos + 4) - layout.commentKey;
      body = pos + 8;
    }
    flagCont = (tag & 0x80) !== 0;
    flagAlt = (tag & 0x40) !== 0;
    hasMoves = flagCont;
  }
  if (length < 0 || length > bytes.length - body) return null;
  let comment = '';
  if (layout.decodeComments && length > 0) {
    const raw = bytes.slice(body, body + length);
    if (stream) for (let i = 0; i < raw.length; i++) raw[i] = (raw[i] - stream[(body + i) & 31]) & 0xff;
    comment = decodeGbk(raw);
  }
  return {
    record: {
      from: (at(pos) - 24 - layout.keyXYf) & 0xff,
      to: (at(pos + 1) - 32 - layout.keyXYt) & 0xff,
      continuation: flagCont,
      alternative: flagAlt,
      hasMoves,
      comment,
    },
    next: body + length,
  };
}

function readXqfMoves(bytes: Uint8Array, offset: number, layout: XqfLayout, board: Board, side: Side, diagnostics: ReadDiagnostics, stops: StopLog): MoveTreeNode[] {
  let pos = offset;
  const read = (b: Board | null, s: Side): RecordRead => {
    const raw = readRawRecord(bytes, pos, layout);
    if (!raw) {
      pos = bytes.length;
      return 'broken';
    }
    pos = raw.next;
    const { from: fromValue, to: toValue, continuation, alternative, comment } = raw.record;
    const skipped = { skipped: true as const, children: continuation, alternative };
    if (!b || fromValue > 89 || toValue > 89) return skipped;
    const from = squareOf(fromValue);
    const to = squareOf(toValue);
    const after = playCheckedMove(b, from, to, s);
    if (!after) return skipped;
    const node: MoveTreeNode = { uci: moveToUci(from, to), children: [] };
    if (comment) node.comment = comment;
    return { node, after, children: continuation, alternative };
  };
  return readMoveRecords(board, side, read, diagnostics, stops);
}

function boardOfTable(table: readonly number[]): Board {
  const board = emptyBoard();
  table.forEach((value, i) => {
    if (value === 255) return;
    const { col, row } = squareOf(value);
    if (board[row][col]) throw new ImportError('XQF: hai quân cùng ô', 'bad_position');
    board[row][col] = pieceOf(XQF_PIECE_ORDER[i % 16], i < 16 ? 'red' : 'black');
  });
  if (!findKing(board, 'red') || !findKing(board, 'black')) throw new ImportError('XQF: thiếu Tướng', 'bad_position');
  return board;
}

interface XqfReading {
  faults: number;
  problems: ImportProblem[];
  board: Board;
  side: Side;
  moveTree: MoveTreeNode[];
  openingComment?: string;
}

function readWithLayout(bytes: Uint8Array, layout: XqfLayout): XqfReading {
  const board = boardOfTable(layout.table);
  // The side comes from the position (the side in check moves) and the first move; the file's own side
  // field is not trusted.
  const resolved = resolveSetupSideToMove(board);
  let side: Side = resolved.ok ? resolved.side : 'red';
  let openingComment: string | undefined;
  let moveTree: MoveTreeNode[] = [];
  const faults: ReadDiagnostics = { faults: 0 };
  let problems: ImportProblem[] = [];
  if (bytes.length >= XQF_MIN_LENGTH_WITH_MOVES) {
    const root = readRawRecord(bytes, XQF_MOVES_OFFSET, layout);
    if (root) {
      openingComment = root.record.comment || undefined;
      if (root.record.hasMoves) {
        // A first move that is the other side's and legal for it gives that side the move, also when the side
        // not to move is in check (composed puzzles are set up that way).
        const first = readRawRecord(bytes, root.next, layout);
        if (first && first.record.from <= 89 && first.record.to <= 89) {
          const from = squareOf(first.record.from);
          const mover = getSquare(board, from.col, from.row);
          if (mover && mover.side !== side && playCheckedMove(board, from, squareOf(first.record.to), mover.side)) side = mover.side;
        }
        const stops = new StopLog(side);
        moveTree = readXqfMoves(bytes, root.next, layout, board, side, faults, stops);
        problems = stops.problems;
      }
    }
  }
  return { faults: faults.faults, problems, board, side, moveTree, openingComment };
}

/** Reads an XQF record of any version from 10 on; the result carries the file's version byte. */
export function parseXqfPosition(bytes: Uint8Array, diagnostics?: ReadDiagnostics): ImportedGame & { version: number } {
  if (!(bytes instanceof Uint8Array) || bytes.length < XQF_MIN_LENGTH) throw new ImportError('XQF: file quá ngắn', 'damaged');
  if (bytes[0] !== 0x58 || bytes[1] !== 0x51) throw new ImportError('XQF: không phải file XQF', 'unknown_layout');
  const version = bytes[XQF_OFFSETS.version];
  const stored = Array.from(bytes.subarray(XQF_OFFSETS.pieces, XQF_OFFSETS.pieces + 32));

  // The ways this file's piece table may be stored, most likely first; each one with a valid table is read,
  // and the reading that yields the most moves wins (on a tie a strictly valid table, then the first one).
  const layouts: XqfLayout[] = [];
  if (version === 10) layouts.push(plainLayout(version, stored, xqfKeys(10, 0)));
  else {
    if (version > 10) layouts.push(encipheredLayout(bytes, version));
    const keys = xqfKeys(version, bytes[XQF_OFFSETS.seed]);
    layouts.push(plainLayout(version, stored.map((v) => (v - keys.keyXY) & 0xff), keys));
    layouts.push(plainLayout(version, stored, { keyXY: 0, keyXYf: 0, keyXYt: 0 }));
  }
  const usable = layouts.filter((layout) => isValidTable(layout.table));
  if (usable.length === 0) throw new ImportError('XQF: không đọc được thế bàn (có thể bản mã hóa)', 'unknown_layout');
  let best: XqfReading | null = null;
  let bestCount = -1;
  let firstError: unknown = null;
  for (const layout of usable) {
    let reading: XqfReading;
    try {
      reading = readWithLayout(bytes, layout);
    } catch (error) {
      firstError ??= error;
      continue;
    }
    const count = countTreeMoves(reading.moveTree) * 2 + (layout.strict ? 1 : 0);
    if (count > bestCount) {
      best = reading;
      bestCount = count;
    }
  }
  if (!best) throw firstError;
  if (diagnostics) diagnostics.faults += best.faults;

  const title = headerText(bytes, XQF_OFFSETS.title, 63)?.trim() || undefined;
  const gameInfo = compactGameInfo({
    event: headerText(bytes, XQF_OFFSETS.event, 63),
    date: headerText(bytes, XQF_OFFSETS.date, 15),
    site: headerText(bytes, XQF_OFFSETS.site, 15),
    red: headerText(bytes, XQF_OFFSETS.red, 15),
    black: headerText(bytes, XQF_OFFSETS.black, 15),
    result: RESULTS[bytes[XQF_OFFSETS.result]],
    openingComment: best.openingComment,
  });
  return { ...importedGame(best.board, best.side, best.moveTree, title, gameInfo, best.problems), version };
}
