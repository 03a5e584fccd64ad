// CCBridge records (".cbr") and libraries (".cbl"). Texts are UTF-16LE; integers little-endian. Every offset
// and length read from the file is checked against the data before use.

import { findKing } from '../../board/rules/legality';
import { type Board, type PieceType, type Side, emptyBoard, pieceOf } from '../../board/rules/model';
import { moveToUci } from '../../board/rules/uci';
import { isPackedCcbridge, parsePackedCblLibrary } from './ccbridgePacked';
import { type ImportedLibrary, type ReadDiagnostics, type RecordRead, importedGame, numberedGame, playCheckedMove, readMoveRecords } from './moves';
import { ImportError, StopLog, problemOfError } from './problems';
import { compactGameInfo } from './tree';
import type { ImportProblem, ImportedGame, MoveTreeNode } from './types';

export const CBR_MAGIC = 'CCBridge Record\0';
export const CBL_MAGIC = 'CCBridgeLibrary\0';
export const CBR_MIN_LENGTH = 2218;

export const CBR_OFFSETS = {
  title: 180,
  event: 692,
  red: 1076,
  black: 1300,
  side: 2116,
  board: 2120,
  commentMarker: 2214,
  commentLength: 2218,
  comment: 2222,
} as const;

/** Where a record gives its layout version: a 32-bit number written most significant byte first. */
export const CBR_VERSION_OFFSET = 16;
/**
 * Versions whose layout differs from the one read here: version 1 records put the title at 52, the board at
 * 1864 and the moves at 1958 with a square packed into one byte. None is at hand to test a reader against,
 * so they are refused as not supported rather than read on a guess.
 */
const UNSUPPORTED_CBR_VERSIONS: ReadonlySet<number> = new Set([1]);

/** The layout version of a record. */
export function cbrVersion(bytes: Uint8Array): number {
  const at = CBR_VERSION_OFFSET;
  return ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
}

const CBR_PIECE_TYPES: readonly PieceType[] = ['X', 'M', 'T', 'S', 'Tg', 'P', 'C'];

const utf16 = new TextDecoder('utf-16le');

function hasMagic(bytes: Uint8Array, at: number, magic: string): boolean {
  if (at < 0 || at + magic.length > bytes.length) return false;
  for (let i = 0; i < magic.length; i++) if (bytes[at + i] !== magic.charCodeAt(i)) return false;
  return true;
}

function view(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

/**
 * A UTF-16LE text of at most size bytes at offset, clipped at the end of the data, ending at the first zero
 * unit; trailing NULs and white space removed, trimmed.
 */
export function decodeUtf16Field(bytes: Uint8Array, offset: number, size: number): string {
  if (!(offset >= 0) || offset >= bytes.length || !(size > 0)) return '';
  const end = Math.min(bytes.length, offset + size);
  let units = Math.floor((end - offset) / 2);
  for (let i = 0; i < units; i++) {
    if (bytes[offset + 2 * i] === 0 && bytes[offset + 2 * i + 1] === 0) {
      units = i;
      break;
    }
  }
  return utf16
    .decode(bytes.subarray(offset, offset + 2 * units))
    .replace(/[\0\s]+$/, '')
    .trim();
}

/** The piece of a board byte: 17-23 Red, 33-39 Black (rook, horse, elephant, advisor, king, cannon, pawn). */
function cbrPiece(code: number) {
  if (code >= 17 && code <= 23) return pieceOf(CBR_PIECE_TYPES[code - 17], 'red');
  if (code >= 33 && code <= 39) return pieceOf(CBR_PIECE_TYPES[code - 33], 'black');
  return null;
}

/** Square index 0-89: col = i mod 9, row = 9 − floor(i / 9). */
function squareOfIndex(index: number) {
  return { col: index % 9, row: 9 - Math.floor(index / 9) };
}

/** Reads a CCBridge move list starting at offset: 4-byte records, optional comments, four zero bytes end a list. */
function readCbrMoves(bytes: Uint8Array, offset: number, board: Board, side: Side, diagnostics: ReadDiagnostics | undefined, stops: StopLog): MoveTreeNode[] {
  const dv = view(bytes);
  let pos = offset;
  const fault = () => 'broken' as const;
  const read = (b: Board | null, s: Side): RecordRead => {
    if (bytes.length - pos < 4) return null;
    const flags = bytes[pos];
    const fromIndex = bytes[pos + 2];
    const toIndex = bytes[pos + 3];
    const terminator = flags === 0 && bytes[pos + 1] === 0 && fromIndex === 0 && toIndex === 0;
    pos += 4;
    if (terminator) return null;
    let comment = '';
    if (flags & 4) {
      if (bytes.length - pos < 4) return fault();
      const length = dv.getInt32(pos, true);
      if (length < 0 || length > bytes.length - pos - 4) return fault();
      if (b) comment = decodeUtf16Field(bytes, pos + 4, length);
      pos += 4 + length;
    }
    const children = (flags & 1) === 0;
    const alternative = (flags & 2) !== 0;
    const skipped = { skipped: true as const, children, alternative };
    if (!b || fromIndex > 89 || toIndex > 89) return skipped;
    const from = squareOfIndex(fromIndex);
    const to = squareOfIndex(toIndex);
    const after = playCheckedMove(b, from, to, s);
    if (!after) return skipped;
    const node: MoveTreeNode = { uci: moveToUci(from, to), children: [] };
    if (comment) node.comment = comment;
    return { node, after, children, alternative };
  };
  return readMoveRecords(board, side, read, diagnostics, stops);
}

/** Reads one CCBridge record (a ".cbr" file or one record of a library). */
export function parseCbrPosition(bytes: Uint8Array, diagnostics?: ReadDiagnostics): ImportedGame {
  if (!(bytes instanceof Uint8Array) || bytes.length < CBR_MIN_LENGTH) throw new ImportError('CBR: file quá ngắn', 'damaged');
  if (!hasMagic(bytes, 0, CBR_MAGIC)) throw new ImportError('CBR: không phải file CBR', 'unknown_layout');
  const version = cbrVersion(bytes);
  if (UNSUPPORTED_CBR_VERSIONS.has(version)) throw new ImportError(`CBR: phiên bản ${version} không được hỗ trợ`, 'version_not_supported', version);
  const dv = view(bytes);
  const board = emptyBoard();
  for (let i = 0; i < 90; i++) {
    const piece = cbrPiece(bytes[CBR_OFFSETS.board + i]);
    if (piece) {
      const { col, row } = squareOfIndex(i);
      board[row][col] = piece;
    }
  }
  if (!findKing(board, 'red') || !findKing(board, 'black')) throw new ImportError('CBR: thiếu Tướng', 'bad_position');
  const side: Side = dv.getUint16(CBR_OFFSETS.side, true) === 1 ? 'red' : 'black';

  const stops = new StopLog(side);
  let openingComment = '';
  let movesAt: number | null = CBR_OFFSETS.commentLength;
  if (dv.getInt32(CBR_OFFSETS.commentMarker, true) !== 0) {
    if (bytes.length < CBR_OFFSETS.comment) movesAt = null;
    else {
      const length = dv.getInt32(CBR_OFFSETS.commentLength, true);
      if (length <= 0) movesAt = CBR_OFFSETS.comment;
      else if (length > bytes.length - CBR_OFFSETS.comment) {
        movesAt = null;
        if (diagnostics) diagnostics.faults += 1;
        stops.stop(1, false);
      }
      else {
        openingComment = decodeUtf16Field(bytes, CBR_OFFSETS.comment, length);
        movesAt = CBR_OFFSETS.comment + length;
      }
    }
  }
  const moveTree = movesAt !== null && bytes.length - movesAt >= 4 ? readCbrMoves(bytes, movesAt, board, side, diagnostics, stops) : [];

  const field = (offset: number, size: number) => decodeUtf16Field(bytes, offset, size);
  const event = field(CBR_OFFSETS.event, 64);
  const red = field(CBR_OFFSETS.red, 64);
  const black = field(CBR_OFFSETS.black, 64);
  const title = field(CBR_OFFSETS.title, 128) || event || (red && black ? `${red} – ${black}` : undefined);
  const gameInfo = compactGameInfo({ event, red, black, openingComment });
  return importedGame(board, side, moveTree, title, gameInfo, stops.problems);
}

/**
 * Reads a CCBridge library: every record found by its magic; records that cannot be read are counted. The
 * compressed libraries of later CCBridge versions go to their own reader.
 */
export function parseCblLibrary(bytes: Uint8Array, diagnostics?: ReadDiagnostics): ImportedLibrary {
  if (!(bytes instanceof Uint8Array) || bytes.length < 16) throw new ImportError('CBL: file quá ngắn', 'damaged');
  if (isPackedCcbridge(bytes)) return parsePackedCblLibrary(bytes, diagnostics);
  if (!hasMagic(bytes, 0, CBL_MAGIC)) throw new ImportError('CBL: không phải file CBL', 'unknown_layout');
  let libName: string | undefined;
  if (bytes.length > 64) {
    const declared = view(bytes).getInt32(60, true);
    const length = declared >= 1 && declared <= 512 && bytes.length - 64 >= declared ? declared : 128;
    libName = decodeUtf16Field(bytes, 64, length) || undefined;
  }
  const starts: number[] = [];
  const first = CBR_MAGIC.charCodeAt(0);
  for (let at = bytes.indexOf(first); at >= 0; ) {
    if (hasMagic(bytes, at, CBR_MAGIC)) {
      starts.push(at);
      at = bytes.indexOf(first, at + CBR_MAGIC.length);
    } else at = bytes.indexOf(first, at + 1);
  }
  const withName = (value: ImportedLibrary): ImportedLibrary => (libName ? { ...value, libName } : value);
  if (starts.length === 0) return withName({ ok: [], invalidCount: 1, problems: [{ kind: 'no_game', imported: false }] });
  const ok: ImportedGame[] = [];
  const problems: ImportProblem[] = [];
  let invalidCount = 0;
  for (let k = 0; k < starts.length; k++) {
    const end = k + 1 < starts.length ? starts[k + 1] : bytes.length;
    try {
      ok.push(numberedGame(parseCbrPosition(bytes.subarray(starts[k], end), diagnostics), k + 1));
    } catch (error) {
      invalidCount += 1;
      problems.push({ ...problemOfError(error), game: k + 1 });
    }
  }
  return withName({ ok, invalidCount, problems });
}
