// PGN reader for xiangqi games: tags, comments, variations and moves in Chinese, letter (WXF) or coordinate
// notation. Every move is checked with the play rules; a line ends at the first move that cannot be read or
// played. The variation tree is built with an explicit stack, so nesting and length are unbounded.

import { boardFromFen } from '../../board/rules/fen';
import { findKing } from '../../board/rules/legality';
import {
  type Board,
  type Coord,
  type PieceType,
  type Side,
  BOARD_COLS,
  BOARD_ROWS,
  findPiecesOnFile,
  initialBoard,
  otherSide,
} from '../../board/rules/model';
import { type ParsedNotation, computeDestination } from '../../board/rules/notation';
import { moveToUci } from '../../board/rules/uci';
import { resolveSetupSideToMove } from '../../board/rules/setup';
import { importedGame, playCheckedMove } from './moves';
import { appendComment, cleanInfoText, compactGameInfo } from './tree';
import type { ImportedGame, MoveTreeNode } from './types';

// ---------------------------------------------------------------------------------------------------------
// Splitting the text into games

interface RawGame {
  tags: Map<string, string>;
  moveText: string;
}

const TAG_LINE = /^\s*\[([A-Za-z0-9_]+)\s+"(.*)"\]\s*$/;

function splitGames(text: string): RawGame[] {
  const lines = text.replace(/^\uFEFF/, '').replace(/\r\n?/g, '\n').split('\n');
  const games: RawGame[] = [];
  let tags = new Map<string, string>();
  let moveLines: string[] = [];
  let hasMoveText = false;
  const close = () => {
    if (tags.size > 0 || hasMoveText) games.push({ tags, moveText: moveLines.join('\n') });
    tags = new Map();
    moveLines = [];
    hasMoveText = false;
  };
  for (const line of lines) {
    const tag = TAG_LINE.exec(line);
    if (tag) {
      if (hasMoveText) close();
      tags.set(tag[1], tag[2]);
      continue;
    }
    moveLines.push(line);
    if (line.trim() !== '') hasMoveText = true;
  }
  close();
  return games;
}

// ---------------------------------------------------------------------------------------------------------
// Move words

const RESULTS = new Set(['1-0', '0-1', '1/2-1/2', '*']);

/** Full-width ASCII forms (Ａ-Ｚ, ０-９, ＋ － ． ＝ ！ ？ …) become their ASCII characters. */
export function toHalfWidth(text: string): string {
  return text.replace(/[\uFF01-\uFF5E]/g, (ch) => String.fromCharCode(ch.charCodeAt(0) - 0xfee0));
}

/** The move candidate of a word, or null when the word is a number, an annotation, a result or empty. */
export function cleanMoveWord(word: string): string | null {
  let w = toHalfWidth(word).trim();
  w = w.replace(/^\d+\.+/, '');
  if (w === '' || /^\.+$/.test(w) || /^\d+$/.test(w) || /^\$\d+$/.test(w) || RESULTS.has(w)) return null;
  w = w.replace(/[!?#+]+$/, '');
  return w === '' ? null : w;
}

const CN_NUMBERS: Readonly<Record<string, number>> = {
  一: 1, 二: 2, 三: 3, 四: 4, 五: 5, 六: 6, 七: 7, 八: 8, 九: 9,
  1: 1, 2: 2, 3: 3, 4: 4, 5: 5, 6: 6, 7: 7, 8: 8, 9: 9,
};

const CN_PIECES: Readonly<Record<string, PieceType>> = {
  帅: 'Tg', 帥: 'Tg', 将: 'Tg', 將: 'Tg',
  仕: 'S', 士: 'S',
  相: 'T', 象: 'T',
  马: 'M', 馬: 'M', 傌: 'M',
  车: 'X', 車: 'X', 俥: 'X',
  炮: 'P', 砲: 'P', 包: 'P',
  兵: 'C', 卒: 'C',
};

type Position = 'front' | 'middle' | 'rear';
type Action = ParsedNotation['action'];

const CN_POSITIONS: Readonly<Record<string, Position>> = { 前: 'front', 中: 'middle', 后: 'rear', 後: 'rear' };
const CN_ACTIONS: Readonly<Record<string, Action>> = { 平: 'sideways', 进: 'advance', 進: 'advance', 上: 'advance', 退: 'retreat', 下: 'retreat' };

const LETTER_PIECES: Readonly<Record<string, PieceType>> = { K: 'Tg', A: 'S', E: 'T', B: 'T', H: 'M', N: 'M', R: 'X', C: 'P', P: 'C' };
const LETTER_ACTIONS: Readonly<Record<string, Action>> = { '+': 'advance', '-': 'retreat', '.': 'sideways', '=': 'sideways' };
const LETTER_MARKS: Readonly<Record<string, Position>> = { '+': 'front', '-': 'rear' };

const CN_MOVE = /^([前中后後])?([帅帥将將仕士相象马馬傌车車俥炮砲包兵卒])([1-9一二三四五六七八九])?([平进進上退下])([1-9一二三四五六七八九])$/u;
const LETTER_FILE = /^([KAEBHNRCP])([1-9])([-+.=])([1-9])$/;
const LETTER_MARK_FIRST = /^([-+])([KAEBHNRCP])([-+.=])([1-9])$/;
const LETTER_MARK_AFTER = /^([KAEBHNRCP])([-+])([-+.=])([1-9])$/;
const COORD_MOVE = /^([a-i])([0-9])[-x:]?([a-i])([0-9])$/;

interface WordMove {
  type: PieceType;
  file: number | null;
  position: Position | null;
  action: Action;
  target: number;
}

function parseWordMove(word: string): WordMove | null {
  const cn = CN_MOVE.exec(word);
  if (cn) {
    const position = cn[1] ? CN_POSITIONS[cn[1]] : null;
    const file = cn[3] ? CN_NUMBERS[cn[3]] : null;
    if (file === null && position === null) return null;
    return { type: CN_PIECES[cn[2]], file, position, action: CN_ACTIONS[cn[4]], target: CN_NUMBERS[cn[5]] };
  }
  const up = word.toUpperCase();
  let m = LETTER_FILE.exec(up);
  if (m) return { type: LETTER_PIECES[m[1]], file: Number(m[2]), position: null, action: LETTER_ACTIONS[m[3]], target: Number(m[4]) };
  m = LETTER_MARK_FIRST.exec(up);
  if (m) return { type: LETTER_PIECES[m[2]], file: null, position: LETTER_MARKS[m[1]], action: LETTER_ACTIONS[m[3]], target: Number(m[4]) };
  m = LETTER_MARK_AFTER.exec(up);
  if (m) return { type: LETTER_PIECES[m[1]], file: null, position: LETTER_MARKS[m[2]], action: LETTER_ACTIONS[m[3]], target: Number(m[4]) };
  return null;
}

function frontFirst(coords: Coord[], side: Side): Coord[] {
  return [...coords].sort((a, b) => (side === 'red' ? b.row - a.row : a.row - b.row));
}

function byPosition(ordered: Coord[], position: Position): Coord[] {
  if (position === 'front') return ordered.slice(0, 1);
  if (position === 'rear') return ordered.length > 0 ? ordered.slice(-1) : [];
  return ordered.slice(1, -1);
}

function candidatesFor(board: Board, move: WordMove, side: Side): Coord[] {
  if (move.file !== null) {
    const ordered = frontFirst(findPiecesOnFile(board, move.type, side, move.file), side);
    if (move.position) return byPosition(ordered, move.position);
    return move.action === 'retreat' ? ordered.reverse() : ordered;
  }
  // Position only: every column holding two or more such pieces, in the order the board scan meets them.
  const columns: number[] = [];
  const perColumn = new Map<number, Coord[]>();
  for (let row = 0; row < BOARD_ROWS; row++) {
    for (let col = 0; col < BOARD_COLS; col++) {
      const p = board[row]?.[col];
      if (!p || p.type !== move.type || p.side !== side) continue;
      if (!perColumn.has(col)) {
        perColumn.set(col, []);
        columns.push(col);
      }
      perColumn.get(col)!.push({ col, row });
    }
  }
  const out: Coord[] = [];
  for (const col of columns) {
    const pieces = perColumn.get(col)!;
    if (pieces.length < 2) continue;
    out.push(...byPosition(frontFirst(pieces, side), move.position as Position));
  }
  return out;
}

/** The move a cleaned word stands for on the board, with the board after it; null when none can be played. */
export function readPgnMove(board: Board, word: string, side: Side): { from: Coord; to: Coord; board: Board } | null {
  const coord = COORD_MOVE.exec(word.toLowerCase());
  if (coord) {
    const from = { col: coord[1].charCodeAt(0) - 97, row: Number(coord[2]) };
    const to = { col: coord[3].charCodeAt(0) - 97, row: Number(coord[4]) };
    const next = playCheckedMove(board, from, to, side);
    if (next) return { from, to, board: next };
  }
  const move = parseWordMove(word);
  if (!move) return null;
  const parsed: ParsedNotation = {
    raw: word,
    disambig: null,
    type: move.type,
    fromFile: move.file ?? 0,
    action: move.action,
    target: move.target,
    flags: [],
  };
  for (const from of candidatesFor(board, move, side)) {
    const to = computeDestination(parsed, from, side);
    if (!to) continue;
    const next = playCheckedMove(board, from, to, side);
    if (next) return { from, to, board: next };
  }
  return null;
}

// ---------------------------------------------------------------------------------------------------------
// Tokens and the tree

type Token = { kind: 'word'; text: string } | { kind: 'comment'; text: string } | { kind: 'open' } | { kind: 'close' };

const SPACE = /\s/;
function isSpace(ch: string): boolean {
  return SPACE.test(ch);
}

function forEachToken(text: string, visit: (token: Token) => void): void {
  let word = '';
  const flush = () => {
    if (word !== '') visit({ kind: 'word', text: word });
    word = '';
  };
  let i = 0;
  const n = text.length;
  while (i < n) {
    const ch = text[i];
    if (ch === '{') {
      flush();
      const end = text.indexOf('}', i + 1);
      const body = text.slice(i + 1, end < 0 ? n : end).replace(/\r\n?/g, '\n').trim();
      if (body !== '') visit({ kind: 'comment', text: body });
      i = end < 0 ? n : end + 1;
    } else if (ch === ';') {
      flush();
      const end = text.indexOf('\n', i + 1);
      const body = text.slice(i + 1, end < 0 ? n : end).trim();
      if (body !== '') visit({ kind: 'comment', text: body });
      i = end < 0 ? n : end + 1;
    } else if (ch === '(' || ch === ')') {
      flush();
      visit({ kind: ch === '(' ? 'open' : 'close' });
      i += 1;
    } else if (isSpace(ch)) {
      flush();
      i += 1;
    } else {
      word += ch;
      i += 1;
    }
  }
  flush();
}

interface Cursor {
  board: Board;
  side: Side;
  list: MoveTreeNode[];
  before: { board: Board; side: Side; list: MoveTreeNode[] } | null;
  last: MoveTreeNode | null;
  dead: boolean;
  /** The main line's cursor (its comments before the first move are the opening comment). */
  main: boolean;
}

/** Reads move text into a tree from the start position; returns the tree and the opening comment. */
export function readPgnMoveText(text: string, board: Board, side: Side): { tree: MoveTreeNode[]; openingComment?: string } {
  const tree: MoveTreeNode[] = [];
  let openingComment: string | undefined;
  let cur: Cursor = { board, side, list: tree, before: null, last: null, dead: false, main: true };
  const stack: Cursor[] = [];
  forEachToken(text, (token) => {
    switch (token.kind) {
      case 'open':
        stack.push(cur);
        if (!cur.dead && cur.before && cur.last) {
          cur = { ...cur.before, before: null, last: null, dead: false, main: false };
        } else {
          cur = { ...cur, dead: true, main: false };
        }
        return;
      case 'close':
        if (stack.length > 0) cur = stack.pop() as Cursor;
        return;
      case 'comment':
        if (cur.dead) return;
        if (cur.last) cur.last.comment = appendComment(cur.last.comment, token.text);
        else if (cur.main) openingComment = appendComment(openingComment, token.text);
        return;
      case 'word': {
        if (cur.dead) return;
        const word = cleanMoveWord(token.text);
        if (word === null) return;
        const move = readPgnMove(cur.board, word, cur.side);
        if (!move) {
          cur.dead = true;
          return;
        }
        const node: MoveTreeNode = { uci: moveToUci(move.from, move.to), children: [] };
        cur.list.push(node);
        cur.before = { board: cur.board, side: cur.side, list: cur.list };
        cur.board = move.board;
        cur.side = otherSide(cur.side);
        cur.list = node.children;
        cur.last = node;
        return;
      }
    }
  });
  return openingComment === undefined ? { tree } : { tree, openingComment };
}

// ---------------------------------------------------------------------------------------------------------
// Games

function readGame(raw: RawGame): ImportedGame | null {
  const tag = (name: string): string | undefined => cleanInfoText(raw.tags.get(name));
  const fenTag = raw.tags.get('FEN')?.trim();
  let board: Board;
  let side: Side = 'red';
  if (fenTag) {
    board = boardFromFen(fenTag);
    const field = fenTag.split(/\s+/)[1];
    if (field === 'w' || field === 'r') side = 'red';
    else if (field === 'b') side = 'black';
    else {
      const resolved = resolveSetupSideToMove(board);
      side = resolved.ok ? resolved.side : 'red';
    }
  } else {
    board = initialBoard();
  }
  if (!findKing(board, 'red') || !findKing(board, 'black')) return null;
  const { tree, openingComment } = readPgnMoveText(raw.moveText, board, side);
  if (!fenTag && tree.length === 0) return null;
  const red = tag('Red') ?? tag('White');
  const black = tag('Black');
  const title = tag('Event') ?? (red && black ? `${red} – ${black}` : undefined);
  const gameInfo = compactGameInfo({
    event: tag('Event'),
    site: tag('Site'),
    date: tag('Date'),
    round: tag('Round'),
    red,
    black,
    result: tag('Result'),
    openingComment,
  });
  return importedGame(board, side, tree, title, gameInfo);
}

/** Reads every game of a PGN text; games that cannot be read are counted. */
export function parsePgnGames(text: string): { ok: ImportedGame[]; invalidCount: number } {
  const raws = splitGames(String(text ?? ''));
  if (raws.length === 0) return { ok: [], invalidCount: 1 };
  const ok: ImportedGame[] = [];
  let invalidCount = 0;
  for (const raw of raws) {
    try {
      const game = readGame(raw);
      if (game) ok.push(game);
      else invalidCount += 1;
    } catch {
      invalidCount += 1;
    }
  }
  return { ok, invalidCount };
}
