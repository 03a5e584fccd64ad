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
import { importedGame, numberedGame, playCheckedMove } from './moves';
import { StopLog } from './problems';
import { appendComment, cleanInfoText, compactGameInfo } from './tree';
import type { ImportProblem, ImportedGame, MoveTreeNode } from './types';

// ---------------------------------------------------------------------------------------------------------
// Splitting the text into games

interface RawGame {
  tags: Map<string, string>;
  moveText: string;
}

const TAG_LINE = /^\s*\[([A-Za-z0-9_]+)\s+"(.*)"\]\s*$/;
/** The start of a tag whose value goes on over the next lines: "[Name "..." without the closing quote and bracket. */
const TAG_OPEN = /^\s*\[([A-Za-z0-9_]+)\s+"(.*)$/;
const TAG_CLOSE = /^(.*)"\]\s*$/;
/** How many lines a tag value may run over; a longer run is taken as move text. */
const MAX_TAG_LINES = 16;

/**
 * The tag at line i, with the number of lines it takes: a whole tag line, or a tag whose value was broken
 * over several lines (read across the line breaks, which stay in the value). Null for any other line.
 */
function tagAt(lines: string[], i: number): { name: string; value: string; lines: number } | null {
  const whole = TAG_LINE.exec(lines[i]);
  if (whole) return { name: whole[1], value: whole[2], lines: 1 };
  const open = TAG_OPEN.exec(lines[i]);
  if (!open) return null;
  const parts = [open[2]];
  for (let j = i + 1; j < lines.length && j <= i + MAX_TAG_LINES; j++) {
    if (TAG_OPEN.test(lines[j])) return null;
    const close = TAG_CLOSE.exec(lines[j]);
    if (close) {
      parts.push(close[1]);
      return { name: open[1], value: parts.join('\n'), lines: j - i + 1 };
    }
    parts.push(lines[j]);
  }
  return null;
}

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
  for (let i = 0; i < lines.length; i++) {
    const tag = tagAt(lines, i);
    if (tag) {
      if (hasMoveText) close();
      tags.set(tag.name, tag.value);
      i += tag.lines - 1;
      continue;
    }
    moveLines.push(lines[i]);
    if (lines[i].trim() !== '') hasMoveText = true;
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

/** front / middle / rear of the pieces on one file, or the nth pawn counted from the front. */
type Position = 'front' | 'middle' | 'rear' | number;
type Action = ParsedNotation['action'];

const CN_POSITIONS: Readonly<Record<string, Position>> = { 前: 'front', 中: 'middle', 后: 'rear', 後: 'rear' };
const CN_ACTIONS: Readonly<Record<string, Action>> = { 平: 'sideways', 进: 'advance', 進: 'advance', 上: 'advance', 退: 'retreat', 下: 'retreat' };

const LETTER_PIECES: Readonly<Record<string, PieceType>> = { K: 'Tg', A: 'S', E: 'T', B: 'T', H: 'M', N: 'M', R: 'X', C: 'P', P: 'C' };
const LETTER_ACTIONS: Readonly<Record<string, Action>> = { '+': 'advance', '-': 'retreat', '.': 'sideways', '=': 'sideways' };
const LETTER_MARKS: Readonly<Record<string, Position>> = { '+': 'front', '-': 'rear' };

const CN_MOVE = /^([前中后後一二三四五1-5])?([帅帥将將仕士相象马馬傌车車俥炮砲包兵卒])([1-9一二三四五六七八九])?([平进進上退下])([1-9一二三四五六七八九])$/u;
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
    const numbered = cn[1] !== undefined && cn[1] in CN_NUMBERS;
    // A numeral before the piece numbers pawns from the front; before any other piece it means nothing.
    if (numbered && CN_PIECES[cn[2]] !== 'C') return null;
    const position = cn[1] ? (numbered ? CN_NUMBERS[cn[1]] : CN_POSITIONS[cn[1]]) : null;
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
  if (typeof position === 'number') return ordered.slice(position - 1, position);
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
  const position = move.position as Position;
  if (typeof position === 'number') {
    // Numbered pawns count from the front, over the files holding two or more of them taken from the mover's
    // right to its left; then the nth pawn of each such file alone.
    const files = columns.filter((col) => perColumn.get(col)!.length >= 2).sort((a, b) => (side === 'red' ? b - a : a - b));
    out.push(...byPosition(files.flatMap((col) => frontFirst(perColumn.get(col)!, side)), position));
    for (const col of files) out.push(...byPosition(frontFirst(perColumn.get(col)!, side), position));
    return out;
  }
  for (const col of columns) {
    const pieces = perColumn.get(col)!;
    if (pieces.length < 2) continue;
    out.push(...byPosition(frontFirst(pieces, side), position));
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
  /** Half-moves played from the start position to the cursor's board. */
  ply: number;
}

/**
 * Reads move text into a tree from the start position; returns the tree, the opening comment and a problem
 * for every line that stopped at a move that could not be read or played.
 */
export function readPgnMoveText(
  text: string,
  board: Board,
  side: Side,
): { tree: MoveTreeNode[]; openingComment?: string; problems: ImportProblem[] } {
  const tree: MoveTreeNode[] = [];
  const stops = new StopLog(side);
  let openingComment: string | undefined;
  let cur: Cursor = { board, side, list: tree, before: null, last: null, dead: false, main: true, ply: 0 };
  const stack: Cursor[] = [];
  forEachToken(text, (token) => {
    switch (token.kind) {
      case 'open':
        stack.push(cur);
        if (!cur.dead && cur.before && cur.last) {
          cur = { ...cur.before, before: null, last: null, dead: false, main: false, ply: cur.ply - 1 };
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
          stops.stop(cur.ply + 1, stack.length > 0, token.text);
          return;
        }
        const node: MoveTreeNode = { uci: moveToUci(move.from, move.to), children: [] };
        cur.list.push(node);
        cur.before = { board: cur.board, side: cur.side, list: cur.list };
        cur.board = move.board;
        cur.side = otherSide(cur.side);
        cur.list = node.children;
        cur.last = node;
        cur.ply += 1;
        return;
      }
    }
  });
  return openingComment === undefined ? { tree, problems: stops.problems } : { tree, openingComment, problems: stops.problems };
}

// ---------------------------------------------------------------------------------------------------------
// Games

/** One game of the text: the game, or the problem that kept it out. */
function readGame(raw: RawGame): ImportedGame | ImportProblem {
  const tag = (name: string): string | undefined => cleanInfoText(raw.tags.get(name));
  const fenTag = raw.tags.get('FEN')?.trim();
  let board: Board;
  let side: Side = 'red';
  if (fenTag) {
    try {
      board = boardFromFen(fenTag);
    } catch {
      return { kind: 'bad_position', imported: false };
    }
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
  if (!findKing(board, 'red') || !findKing(board, 'black')) return { kind: 'bad_position', imported: false };
  const { tree, openingComment, problems } = readPgnMoveText(raw.moveText, board, side);
  if (!fenTag && tree.length === 0) {
    // Nothing to keep: the first stopped line says why, if a move was there at all.
    return problems.length > 0 ? { ...problems[0], imported: false } : { kind: 'no_game', imported: false };
  }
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
  return importedGame(board, side, tree, title, gameInfo, problems);
}

/**
 * Reads every game of a PGN text; games that cannot be read are counted, and problems says why for each of
 * them (with its place in the file).
 */
export function parsePgnGames(text: string): { ok: ImportedGame[]; invalidCount: number; problems: ImportProblem[] } {
  const raws = splitGames(String(text ?? ''));
  if (raws.length === 0) return { ok: [], invalidCount: 1, problems: [{ kind: 'no_game', imported: false }] };
  const ok: ImportedGame[] = [];
  const problems: ImportProblem[] = [];
  let invalidCount = 0;
  raws.forEach((raw, i) => {
    let game: ImportedGame | ImportProblem;
    try {
      game = readGame(raw);
    } catch {
      game = { kind: 'unreadable', imported: false };
    }
    if ('kind' in game) {
      invalidCount += 1;
      problems.push({ ...game, game: i + 1 });
    } else ok.push(numberedGame(game, i + 1));
  });
  return { ok, invalidCount, problems };
}
