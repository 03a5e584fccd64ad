// The compressed CCBridge library: the text "CCBridge", three 32-bit numbers (the last one the unpacked size)
// and a zlib stream from offset 20. Unpacked, integers are little-endian and texts are GBK, each a 32-bit byte
// length followed by its bytes:
//
//   library: name, four more texts, two 19-character time stamps, game count, description, then the games
//            one after the other;
//   game:    its byte length (this field included), the 32-entry piece table, a 32-bit type, event, a 32-bit
//            number, title, six texts, result (1 Red wins, 2 Black wins, 3 draw), four texts, opening comment,
//            side to move (one byte: 0 Black, else Red), two time stamps, move count, the moves (6 bytes each),
//            and one line per move (each ended by CR LF) holding that move's comment.
//
// The piece table has the order of the XQF table (Red 0-15, Black 16-31: rook, horse, elephant, advisor,
// king, advisor, elephant, horse, rook, cannon, cannon, five pawns); an entry is 0 for a piece off the board,
// else (col + 1) × 16 + (row from Black's side + 1). A move is its ply (16 bits: 1 for a first move), the
// from and to squares (col × 16 + row from Black's side) and two bytes of notation that are not read. The
// moves are stored depth first: a move of ply n continues the latest move of ply n − 1, and a move of a ply
// already seen on the current line is an alternative to it. An empty comment may be written as "||".

import { findKing } from '../../board/rules/legality';
import { type Board, type PieceType, type Side, emptyBoard, otherSide, pieceOf } from '../../board/rules/model';
import { moveToUci } from '../../board/rules/uci';
import { decodeGbk } from './gbk';
import { InflateError, zlibInflate } from './inflate';
import { type ImportedLibrary, type ReadDiagnostics, importedGame, numberedGame, playCheckedMove } from './moves';
import { ImportError, StopLog } from './problems';
import { compactGameInfo } from './tree';
import type { ImportProblem, ImportProblemKind, ImportedGame, MoveTreeNode } from './types';

export const PACKED_CBL_PREFIX = 'CCBridge';
/** Where the zlib stream starts. */
export const PACKED_CBL_HEADER = 20;
/** No library comes near this unpacked; it bounds the memory a damaged or hostile file can take. */
export const MAX_PACKED_CBL_BYTES = 64 * 1024 * 1024;

export const PACKED_CBL_DAMAGED = 'CBL: dữ liệu nén bị hỏng';
export const PACKED_CBL_TOO_LARGE = 'CBL: dữ liệu giải nén quá lớn';

const SLOT_TYPES: readonly PieceType[] = ['X', 'M', 'T', 'S', 'Tg', 'S', 'T', 'M', 'X', 'P', 'P', 'C', 'C', 'C', 'C', 'C'];
const RESULTS: Record<number, string> = { 1: '1-0', 2: '0-1', 3: '1/2-1/2' };
const STAMP_BYTES = 19;
const MOVE_BYTES = 6;

/** "CCBridge" not followed by the rest of the plain library or record magic. */
export function isPackedCcbridge(bytes: Uint8Array): boolean {
  if (bytes.length < PACKED_CBL_PREFIX.length) return false;
  for (let i = 0; i < PACKED_CBL_PREFIX.length; i++) if (bytes[i] !== PACKED_CBL_PREFIX.charCodeAt(i)) return false;
  const next = bytes[PACKED_CBL_PREFIX.length];
  // The plain formats go on with "Library" or " Record".
  return next !== 0x4c && next !== 0x20;
}

/** A game or library that cannot be read; kind says why. */
class Damaged extends Error {
  constructor(readonly kind: ImportProblemKind = 'damaged') {
    super(kind);
  }
}

/** Reads forward inside [pos, end); every read past the end throws. */
class Cursor {
  constructor(
    private readonly data: Uint8Array,
    public pos: number,
    private readonly end: number,
  ) {}
  get left(): number {
    return this.end - this.pos;
  }
  take(n: number): Uint8Array {
    if (!(n >= 0) || n > this.left) throw new Damaged();
    const out = this.data.subarray(this.pos, this.pos + n);
    this.pos += n;
    return out;
  }
  u8(): number {
    return this.take(1)[0];
  }
  u16(): number {
    const b = this.take(2);
    return b[0] | (b[1] << 8);
  }
  u32(): number {
    const b = this.take(4);
    return (b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24)) >>> 0;
  }
  text(): Uint8Array {
    return this.take(this.u32());
  }
}

function boardOfTable(table: Uint8Array): Board {
  const board = emptyBoard();
  for (let i = 0; i < 32; i++) {
    const value = table[i];
    if (value === 0) continue;
    const col = (value >> 4) - 1;
    const fromTop = (value & 0x0f) - 1;
    if (col < 0 || col > 8 || fromTop < 0 || fromTop > 9) throw new Damaged('bad_position');
    const row = 9 - fromTop;
    if (board[row][col]) throw new Damaged('bad_position');
    board[row][col] = pieceOf(SLOT_TYPES[i % 16], i < 16 ? 'red' : 'black');
  }
  if (!findKing(board, 'red') || !findKing(board, 'black')) throw new Damaged('bad_position');
  return board;
}

/** A comment text; "||" and other texts made only of bars and blanks are the writer's empty comment. */
function commentText(bytes: Uint8Array): string {
  const text = decodeGbk(bytes);
  return /^[|\s]*$/.test(text) ? '' : text;
}

/** The comment line of each move: the bytes split at CR LF, each line decoded. */
function commentLines(bytes: Uint8Array, count: number): string[] {
  const lines: string[] = [];
  let start = 0;
  for (let i = 0; i + 1 < bytes.length && lines.length < count; i++) {
    if (bytes[i] === 0x0d && bytes[i + 1] === 0x0a) {
      lines.push(commentText(bytes.subarray(start, i)));
      start = i + 2;
      i += 1;
    }
  }
  if (lines.length < count && start < bytes.length) lines.push(commentText(bytes.subarray(start)));
  return lines;
}

interface Ply {
  board: Board;
  side: Side;
  children: MoveTreeNode[];
  /** Every move leading here is a first child. */
  main: boolean;
}

/**
 * Builds the tree from the depth-first list. A move that cannot be played (or whose ply does not continue the
 * current line) is dropped with every move that continues it; the moves after them are read where they belong.
 */
function moveTree(moves: Uint8Array, count: number, comments: string[], board: Board, side: Side, stops: StopLog, diagnostics?: ReadDiagnostics): MoveTreeNode[] {
  const root: MoveTreeNode[] = [];
  const line: Ply[] = [{ board, side, children: root, main: true }];
  let droppedAt = 0; // the ply of a dropped move whose continuations are being passed over; 0 for none
  for (let k = 0; k < count; k++) {
    const at = k * MOVE_BYTES;
    const ply = moves[at] | (moves[at + 1] << 8);
    if (droppedAt > 0 && ply > droppedAt) continue;
    droppedAt = 0;
    const drop = () => {
      if (diagnostics) diagnostics.faults += 1;
      const parent = ply >= 1 && ply <= line.length ? line[ply - 1] : null;
      stops.stop(Math.max(ply, 1), !(parent && parent.main && parent.children.length === 0));
      line.length = Math.min(line.length, Math.max(ply, 1));
      droppedAt = ply;
    };
    if (ply < 1 || ply > line.length) {
      drop();
      continue;
    }
    const parent = line[ply - 1];
    const fromByte = moves[at + 2];
    const toByte = moves[at + 3];
    const from = { col: fromByte >> 4, row: 9 - (fromByte & 0x0f) };
    const to = { col: toByte >> 4, row: 9 - (toByte & 0x0f) };
    const after = (fromByte & 0x0f) <= 9 && (toByte & 0x0f) <= 9 ? playCheckedMove(parent.board, from, to, parent.side) : null;
    if (!after) {
      drop();
      continue;
    }
    const node: MoveTreeNode = { uci: moveToUci(from, to), children: [] };
    if (comments[k]) node.comment = comments[k];
    parent.children.push(node);
    line.length = ply;
    line.push({ board: after, side: otherSide(parent.side), children: node.children, main: parent.main && parent.children.length === 1 });
  }
  return root;
}

function readGame(data: Uint8Array, start: number, end: number, diagnostics?: ReadDiagnostics): ImportedGame {
  const r = new Cursor(data, start + 4, end);
  const board = boardOfTable(r.take(32));
  r.u32(); // type
  const event = decodeGbk(r.text());
  r.u32();
  const title = decodeGbk(r.text());
  for (let i = 0; i < 6; i++) r.text();
  const result = RESULTS[r.u32()];
  for (let i = 0; i < 4; i++) r.text();
  const openingComment = commentText(r.text());
  const side: Side = r.u8() === 0 ? 'black' : 'red';
  const stops = new StopLog(side);
  r.take(2 * STAMP_BYTES);
  const count = r.u32();
  if (count > r.left / MOVE_BYTES) throw new Damaged();
  const moves = r.take(count * MOVE_BYTES);
  const comments = commentLines(r.take(r.left), count);
  const tree = moveTree(moves, count, comments, board, side, stops, diagnostics);
  const gameInfo = compactGameInfo({ event, result, openingComment });
  return importedGame(board, side, tree, title || event || undefined, gameInfo, stops.problems);
}

/** The unpacked library of a compressed file; throws the library errors when it cannot be unpacked. */
function unpack(bytes: Uint8Array): { data: Uint8Array; complete: boolean } {
  if (bytes.length < PACKED_CBL_HEADER + 2) throw new ImportError('CBL: file quá ngắn', 'damaged');
  const declared = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(16, true);
  try {
    const { data, complete } = zlibInflate(bytes, PACKED_CBL_HEADER, MAX_PACKED_CBL_BYTES, Math.min(declared, 8 * 1024 * 1024));
    return { data, complete };
  } catch (error) {
    if (error instanceof InflateError) {
      if (error.reason === 'too-large') throw new ImportError(PACKED_CBL_TOO_LARGE, 'too_large');
      throw new ImportError(PACKED_CBL_DAMAGED, 'damaged');
    }
    throw error;
  }
}

/**
 * Reads a compressed library. Games that cannot be read count as invalid; when the list of games breaks off
 * (a cut file, a damaged length) the rest counts as one more invalid entry.
 */
export function parsePackedCblLibrary(bytes: Uint8Array, diagnostics?: ReadDiagnostics): ImportedLibrary {
  const { data, complete } = unpack(bytes);
  const ok: ImportedGame[] = [];
  const problems: ImportProblem[] = [];
  let invalidCount = 0;
  let libName: string | undefined;
  const r = new Cursor(data, 0, data.length);
  const withName = (value: ImportedLibrary): ImportedLibrary => (libName ? { ...value, libName } : value);
  let declared: number;
  try {
    libName = decodeGbk(r.text()) || undefined;
    for (let i = 0; i < 4; i++) r.text();
    r.take(2 * STAMP_BYTES);
    declared = r.u32();
    r.text(); // description
  } catch {
    return withName({ ok, invalidCount: 1, problems: [{ kind: 'damaged', imported: false }] });
  }
  let at = r.pos;
  let read = 0;
  while (read < declared && data.length - at >= 4) {
    const length = new Cursor(data, at, data.length).u32();
    if (length < 4 || length > data.length - at) break;
    try {
      ok.push(numberedGame(readGame(data, at, at + length, diagnostics), read + 1));
    } catch (error) {
      if (!(error instanceof Damaged)) throw error;
      invalidCount += 1;
      problems.push({ kind: error.kind, imported: false, game: read + 1 });
    }
    at += length;
    read += 1;
  }
  const brokeOff = read < declared || !complete;
  if (brokeOff || ok.length + invalidCount === 0) {
    invalidCount += 1;
    problems.push({ kind: brokeOff ? 'damaged' : 'no_game', imported: false });
  }
  return withName({ ok, invalidCount, problems });
}
