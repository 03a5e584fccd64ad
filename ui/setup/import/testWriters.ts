// Test-only writers of CCBridge and XQF files, used to build small fixtures inside the tests. They follow the
// byte layouts independently of the readers (the tests also hold a few hand-made golden files).

import { deflateSync } from 'node:zlib';
import type { Board, PieceType, Side } from '../../board/rules/model';
import { parseUciMove } from '../../board/rules/uci';
import type { MoveTreeNode } from './types';

/** Depth-first (pre-order) walk without recursion: visit(node, hasNextSibling) for every node. */
export function walkPreOrder(tree: readonly MoveTreeNode[], visit: (node: MoveTreeNode, hasNext: boolean) => void): void {
  const stack: { list: readonly MoveTreeNode[]; index: number }[] = [{ list: tree, index: 0 }];
  while (stack.length > 0) {
    const top = stack[stack.length - 1];
    if (top.index >= top.list.length) {
      stack.pop();
      continue;
    }
    const node = top.list[top.index++];
    visit(node, top.index < top.list.length);
    if (node.children.length > 0) stack.push({ list: node.children, index: 0 });
  }
}

export class ByteWriter {
  private bytes: number[] = [];
  get length(): number {
    return this.bytes.length;
  }
  at(offset: number, values: ArrayLike<number>): this {
    while (this.bytes.length < offset + values.length) this.bytes.push(0);
    for (let i = 0; i < values.length; i++) this.bytes[offset + i] = values[i] & 0xff;
    return this;
  }
  push(values: ArrayLike<number>): this {
    return this.at(this.bytes.length, values);
  }
  padTo(length: number): this {
    while (this.bytes.length < length) this.bytes.push(0);
    return this;
  }
  toBytes(): Uint8Array {
    return Uint8Array.from(this.bytes);
  }
}

export const u16 = (v: number) => [v & 0xff, (v >> 8) & 0xff];
export const i32 = (v: number) => [v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >>> 24) & 0xff];
export const ascii = (text: string) => Array.from(text, (c) => c.charCodeAt(0));
export function utf16le(text: string): number[] {
  const out: number[] = [];
  for (let i = 0; i < text.length; i++) out.push(...u16(text.charCodeAt(i)));
  return out;
}

// ---------------------------------------------------------------------------------------------------------
// CCBridge

const CBR_CODES: Record<PieceType, number> = { X: 1, M: 2, T: 3, S: 4, Tg: 5, P: 6, C: 7 };

export interface CbrFields {
  board: Board;
  side?: Side | number;
  title?: string;
  event?: string;
  red?: string;
  black?: string;
  openingComment?: string;
  /** Declared opening-comment length, when it must differ from the real one. */
  openingCommentLength?: number;
  moves?: MoveTreeNode[];
  /** The layout version at 16 (most significant byte first); 2 by default, as real records have. */
  version?: number;
  /** Raw move bytes instead of moves. */
  moveBytes?: number[];
  /** Leaves out the closing four zero bytes. */
  noTerminator?: boolean;
}

/** Index 0-89 of a square: rank from Black's back rank, file from column 0. */
export function cbrIndex(col: number, row: number): number {
  return (9 - row) * 9 + col;
}

export function cbrMoveBytes(tree: readonly MoveTreeNode[]): number[] {
  const out: number[] = [];
  walkPreOrder(tree, (node, hasNext) => {
    const move = parseUciMove(node.uci);
    if (!move) throw new Error(`bad move ${node.uci}`);
    const flags = (node.children.length === 0 ? 1 : 0) | (hasNext ? 2 : 0) | (node.comment ? 4 : 0);
    out.push(flags, 0, cbrIndex(move.from.col, move.from.row), cbrIndex(move.to.col, move.to.row));
    if (node.comment) {
      const text = utf16le(node.comment);
      out.push(...i32(text.length), ...text);
    }
  });
  return out;
}

export function writeCbr(fields: CbrFields): Uint8Array {
  const w = new ByteWriter();
  w.at(0, [...ascii('CCBridge Record'), 0]);
  const version = fields.version ?? 2;
  w.at(16, [(version >>> 24) & 0xff, (version >> 16) & 0xff, (version >> 8) & 0xff, version & 0xff]);
  const field = (offset: number, size: number, text?: string) => {
    if (text) w.at(offset, utf16le(text).slice(0, size));
  };
  field(180, 128, fields.title);
  field(692, 64, fields.event);
  field(1076, 64, fields.red);
  field(1300, 64, fields.black);
  const side = fields.side ?? 'red';
  w.at(2116, u16(typeof side === 'number' ? side : side === 'red' ? 1 : 2));
  for (let row = 0; row < 10; row++) {
    for (let col = 0; col < 9; col++) {
      const p = fields.board[row][col];
      if (p) w.at(2120 + cbrIndex(col, row), [CBR_CODES[p.type] + (p.side === 'red' ? 16 : 32)]);
    }
  }
  w.padTo(2214);
  if (fields.openingComment !== undefined) {
    const text = utf16le(fields.openingComment);
    w.at(2214, i32(1));
    w.at(2218, i32(fields.openingCommentLength ?? text.length));
    w.push(text);
  } else w.at(2214, i32(0));
  w.push(fields.moveBytes ?? cbrMoveBytes(fields.moves ?? []));
  if (!fields.noTerminator) w.push([0, 0, 0, 0]);
  return w.toBytes();
}

export function writeCbl(name: string | undefined, records: Uint8Array[], gap = 0): Uint8Array {
  const w = new ByteWriter();
  w.at(0, [...ascii('CCBridgeLibrary'), 0]);
  if (name !== undefined) {
    const text = utf16le(name);
    w.at(60, i32(text.length));
    w.at(64, text);
  }
  w.padTo(64 + 512);
  for (const record of records) {
    w.padTo(w.length + gap);
    w.push(record);
  }
  return w.toBytes();
}

// ---------------------------------------------------------------------------------------------------------
// XQF (plain records with the simple key of the seed at 13)

const XQF_SLOTS: PieceType[] = ['X', 'M', 'T', 'S', 'Tg', 'S', 'T', 'M', 'X', 'P', 'P', 'C', 'C', 'C', 'C', 'C'];

/** The 32-entry piece table (col × 10 + row, 255 = absent) of a board. */
export function xqfTable(board: Board): number[] {
  const table = new Array<number>(32).fill(255);
  for (let row = 0; row < 10; row++) {
    for (let col = 0; col < 9; col++) {
      const p = board[row][col];
      if (!p) continue;
      const base = p.side === 'red' ? 0 : 16;
      const slot = XQF_SLOTS.findIndex((t, i) => t === p.type && table[base + i] === 255);
      if (slot < 0) throw new Error(`too many ${p.type}`);
      table[base + slot] = col * 10 + row;
    }
  }
  return table;
}

/** The simple keys: none for version 10; else from the seed, one key below 12, split from/to keys from 12. */
export function simpleXqfKeys(version: number, seed: number): [number, number, number] {
  if (version === 10) return [0, 0, 0];
  const t = (seed * seed * 13 + 111) % 65536;
  const k = ((t % 256) * Math.floor(t / 256) * 13 + 111) % 256;
  if (version < 12) return [k, k, k];
  return [k, (k & 0xe0) | 0x80, ((255 - k) & 0xe0) | 0x80];
}

export interface XqfFields {
  version?: number;
  seed?: number;
  board?: Board;
  /** The table as stored, instead of a board. */
  storedTable?: number[];
  /** Write the table and moves with all keys 0 whatever the version. */
  zeroKeys?: boolean;
  title?: string | number[];
  event?: string | number[];
  date?: string | number[];
  site?: string | number[];
  red?: string | number[];
  black?: string | number[];
  result?: number;
  /** Comment of the root record, as GBK bytes. */
  openingComment?: number[];
  moves?: MoveTreeNode[];
  /** Bytes of each node's comment (GBK), keyed by node. */
  commentBytes?: Map<MoveTreeNode, number[]>;
  /** Root flag; default 0xF0 with moves, 0 without. */
  rootFlag?: number;
  /** Flag written for a node with neither continuation nor alternative. */
  leafFlag?: number;
  /** Stops the file after this many bytes. */
  truncateTo?: number;
}

export function writeXqf(fields: XqfFields): Uint8Array {
  const version = fields.version ?? 10;
  const seed = fields.seed ?? 0;
  const [kxy, kf, kt] = fields.zeroKeys ? [0, 0, 0] : simpleXqfKeys(version, seed);
  const w = new ByteWriter();
  w.at(0, [0x58, 0x51, version]);
  w.at(13, [seed]);
  const table = fields.storedTable ?? xqfTable(fields.board as Board).map((v) => (v + kxy) & 0xff);
  w.at(16, table);
  w.at(51, [fields.result ?? 0]);
  const text = (offset: number, value: string | number[] | undefined) => {
    if (value === undefined) return;
    const bytes = typeof value === 'string' ? ascii(value) : value;
    w.at(offset, [bytes.length, ...bytes]);
  };
  text(80, fields.title);
  text(208, fields.event);
  text(272, fields.date);
  text(288, fields.site);
  text(304, fields.red);
  text(320, fields.black);
  w.padTo(1024);
  const moves = fields.moves ?? [];
  const opening = fields.openingComment ?? [];
  w.push([0, 0, fields.rootFlag ?? (moves.length > 0 ? 0xf0 : 0), 0, ...i32(opening.length), ...opening]);
  walkPreOrder(moves, (node, hasNext) => {
    const move = parseUciMove(node.uci);
    if (!move) throw new Error(`bad move ${node.uci}`);
    const sq = (c: { col: number; row: number }) => c.col * 10 + c.row;
    const kids = node.children.length > 0;
    const flag = kids && hasNext ? 0xff : kids ? 0xf0 : hasNext ? 0x0f : (fields.leafFlag ?? 0);
    const comment = fields.commentBytes?.get(node) ?? [];
    w.push([(sq(move.from) + 24 + kf) & 0xff, (sq(move.to) + 32 + kt) & 0xff, flag, 0, ...i32(comment.length), ...comment]);
  });
  const bytes = w.toBytes();
  return fields.truncateTo !== undefined ? bytes.slice(0, fields.truncateTo) : bytes;
}

/** A chain of moves as a tree: each move the only child of the one before. */
export function chainTree(moves: readonly string[]): MoveTreeNode[] {
  const root: MoveTreeNode[] = [];
  let list = root;
  for (const uci of moves) {
    const node: MoveTreeNode = { uci, children: [] };
    list.push(node);
    list = node.children;
  }
  return root;
}

// ---------------------------------------------------------------------------------------------------------
// Compressed CCBridge library: "CCBridge", three numbers, then a zlib stream of GBK-text records

export interface PackedCblGame {
  board: Board;
  side?: Side;
  /** Title bytes (GBK), or ASCII text. */
  title?: string | number[];
  /** Event bytes (GBK), or ASCII text. */
  event?: string | number[];
  result?: number;
  openingComment?: string | number[];
  moves?: MoveTreeNode[];
  /** Raw bytes written in place of the piece table. */
  table?: number[];
}

export interface PackedCblFields {
  name?: string | number[];
  games: PackedCblGame[];
  /** The game count in the header, when it must differ from the real one. */
  declaredCount?: number;
  /** The library's description, written after the game count. */
  description?: string | number[];
}

const text32 = (value: string | number[] | undefined) => {
  const bytes = value === undefined ? [] : typeof value === 'string' ? ascii(value) : value;
  return [...i32(bytes.length), ...bytes];
};
const STAMP = ascii('2009-02-01 17:14:02');

/** The 32-entry table of the compressed library: (col + 1) × 16 + (row counted from Black's side + 1), 0 = none. */
export function packedTable(board: Board): number[] {
  return xqfTable(board).map((v) => (v === 255 ? 0 : ((Math.floor(v / 10) + 1) << 4) | (9 - (v % 10) + 1)));
}

/** The move list: ply, from, to (col × 16 + row from Black's side), two notation bytes; and the comment lines. */
export function packedMoves(tree: readonly MoveTreeNode[]): { moves: number[]; lines: string[] } {
  const moves: number[] = [];
  const lines: string[] = [];
  const stack: { list: readonly MoveTreeNode[]; index: number }[] = [{ list: tree, index: 0 }];
  while (stack.length > 0) {
    const top = stack[stack.length - 1];
    if (top.index >= top.list.length) {
      stack.pop();
      continue;
    }
    const node = top.list[top.index++];
    const move = parseUciMove(node.uci);
    if (!move) throw new Error(`bad move ${node.uci}`);
    const sq = (c: { col: number; row: number }) => (c.col << 4) | (9 - c.row);
    moves.push(...u16(stack.length), sq(move.from), sq(move.to), 0, 0);
    lines.push(node.comment ?? '');
    if (node.children.length > 0) stack.push({ list: node.children, index: 0 });
  }
  return { moves, lines };
}

/** The unpacked library bytes. */
export function packedCblPayload(fields: PackedCblFields): Uint8Array {
  const w = new ByteWriter();
  w.push(text32(fields.name));
  for (let i = 0; i < 4; i++) w.push(i32(0));
  w.push([...STAMP, ...STAMP]);
  w.push(i32(fields.declaredCount ?? fields.games.length));
  w.push(text32(fields.description));
  for (const game of fields.games) {
    const { moves, lines } = packedMoves(game.moves ?? []);
    const body = [
      ...(game.table ?? packedTable(game.board)),
      ...i32(4),
      ...text32(game.event),
      ...i32(1),
      ...text32(game.title),
      ...[0, 0, 0, 0, 0, 0].flatMap(() => i32(0)),
      ...i32(game.result ?? 0),
      ...[0, 0, 0, 0].flatMap(() => i32(0)),
      ...text32(game.openingComment),
      (game.side ?? 'red') === 'red' ? 1 : 0,
      ...STAMP,
      ...STAMP,
      ...i32(moves.length / 6),
      ...moves,
      ...lines.flatMap((line) => [...ascii(line), 0x0d, 0x0a]),
    ];
    w.push(i32(body.length + 4));
    w.push(body);
  }
  return w.toBytes();
}

/** A whole compressed library file of the given unpacked bytes. */
export function packCbl(payload: Uint8Array): Uint8Array {
  const packed = deflateSync(payload);
  return Uint8Array.from([...ascii('CCBridge'), ...i32(21), ...i32(3), ...i32(payload.length), ...packed]);
}

export function writePackedCbl(fields: PackedCblFields): Uint8Array {
  return packCbl(packedCblPayload(fields));
}

// ---------------------------------------------------------------------------------------------------------
// Big5 text, encoded by inverting the platform's decoder

let big5Codes: Map<string, number[]> | null = null;

/** The Big5 bytes of a text (ASCII passes through); throws for a character Big5 cannot write. */
export function big5Bytes(text: string): Uint8Array {
  if (!big5Codes) {
    big5Codes = new Map();
    const decoder = new TextDecoder('big5');
    for (let lead = 0xa1; lead <= 0xf9; lead++) {
      for (const trail of [...Array.from({ length: 0x3f }, (_, i) => 0x40 + i), ...Array.from({ length: 0x5e }, (_, i) => 0xa1 + i)]) {
        const ch = decoder.decode(Uint8Array.from([lead, trail]));
        if (ch.length === 1 && ch !== '\uFFFD' && !big5Codes.has(ch)) big5Codes.set(ch, [lead, trail]);
      }
    }
  }
  const out: number[] = [];
  for (const ch of text) {
    if (ch.charCodeAt(0) < 0x80) out.push(ch.charCodeAt(0));
    else {
      const code = big5Codes.get(ch);
      if (!code) throw new Error(`no Big5 code for ${ch}`);
      out.push(...code);
    }
  }
  return Uint8Array.from(out);
}
