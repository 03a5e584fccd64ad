// The Vietnamese move notation: piece code, from-file, action and target, with an optional front/rear
// prefix and "(T)"/"(S)" flags. Reading, computing the move on a board, applying and writing.
//
// A notation move is trusted as book data: the movement rules are not applied here. A caller that needs a
// legal move tests the result with `isMoveLegalForPlay`.

import {
  type Board,
  type Coord,
  type GameMove,
  type NotationFlag,
  type Piece,
  type PieceType,
  type Side,
  cloneBoard,
  colToFile,
  fileToCol,
  findPiecesOnFile,
  getSquare,
  isOnBoard,
} from './model';

/** A move in the Vietnamese notation, as book data and move lists store it. */
export type VtvNotation = string;

export type NotationAction = 'advance' | 'retreat' | 'sideways';

export interface ParsedNotation {
  raw: string;
  disambig: 'front' | 'rear' | null;
  type: PieceType;
  fromFile: number;
  action: NotationAction;
  target: number;
  flags: NotationFlag[];
}

export type ApplyNotationResult =
  | { ok: true; move: GameMove; newBoard: Board }
  | { ok: false; reason: string };

/** Piece codes in matching order: "Tg" before "T". */
export const NOTATION_PIECE_CODES: readonly PieceType[] = ['Tg', 'P', 'M', 'X', 'T', 'S', 'C'];

const ACTIONS: Readonly<Record<string, NotationAction>> = { '.': 'advance', '/': 'retreat', '-': 'sideways' };

/** Strips "(T)" and "(S)" from the end, one at a time, trimming after each. */
export function stripNotationFlags(text: string): { body: string; flags: NotationFlag[] } {
  let body = text.trim();
  const flags: NotationFlag[] = [];
  for (;;) {
    if (body.endsWith('(T)')) flags.push('check');
    else if (body.endsWith('(S)')) flags.push('captureAdvisor');
    else break;
    body = body.slice(0, -3).trim();
  }
  return { body, flags };
}

export function matchPieceCode(text: string): PieceType | null {
  for (const code of NOTATION_PIECE_CODES) if (text.startsWith(code)) return code;
  return null;
}

/** Splits a front/rear prefix off when the text after it begins with a piece code. */
export function splitNotationPrefix(text: string): { prefix: 't' | 'h' | null; rest: string } {
  const first = text[0];
  if ((first === 't' || first === 'h') && matchPieceCode(text.slice(1))) return { prefix: first, rest: text.slice(1) };
  return { prefix: null, rest: text };
}

export function parseNotation(text: string | null | undefined): ParsedNotation | null {
  if (typeof text !== 'string' || text === '') return null;
  const { body, flags } = stripNotationFlags(text);
  const { prefix, rest } = splitNotationPrefix(body);
  const type = matchPieceCode(rest);
  if (!type) return null;
  const tail = rest.slice(type.length);
  if (tail.length < 3) return null;
  const fileChar = tail[0];
  if (fileChar < '1' || fileChar > '9') return null;
  const action = Object.hasOwn(ACTIONS, tail[1]) ? ACTIONS[tail[1]] : undefined;
  if (!action) return null;
  const m = /^[+-]?\d+/.exec(tail.slice(2));
  if (!m) return null;
  return {
    raw: text,
    disambig: prefix === 't' ? 'front' : prefix === 'h' ? 'rear' : null,
    type,
    fromFile: Number(fileChar),
    action,
    target: parseInt(m[0], 10),
    flags,
  };
}

/** +1 for Red, −1 for Black: the row direction of an advance. */
export function forwardDir(side: Side): 1 | -1 {
  return side === 'red' ? 1 : -1;
}

/** The destination of the parsed move for a piece on from, or null when the move cannot be formed. */
export function computeDestination(parsed: ParsedNotation, from: Coord, side: Side): Coord | null {
  const d = forwardDir(side);
  const { action, target, type } = parsed;
  if (!Number.isInteger(target)) return null;
  if (action === 'sideways') {
    if (target < 1 || target > 9) return null;
    return { col: fileToCol(target, side), row: from.row };
  }
  const s = action === 'advance' ? 1 : -1;
  if (type === 'C') {
    if (action === 'retreat' || target !== 1) return null;
    return { col: from.col, row: from.row + d };
  }
  if (type === 'Tg' || type === 'X' || type === 'P') {
    if (target < 1) return null;
    return { col: from.col, row: from.row + d * target * s };
  }
  if (type === 'M' || type === 'T' || type === 'S') {
    if (target < 1 || target > 9) return null;
    const col = fileToCol(target, side);
    const dc = Math.abs(col - from.col);
    let change: number;
    if (type === 'T') {
      if (dc !== 2) return null;
      change = 2;
    } else if (type === 'S') {
      if (dc !== 1) return null;
      change = 1;
    } else if (dc === 1) change = 2;
    else if (dc === 2) change = 1;
    else return null;
    return { col, row: from.row + d * change * s };
  }
  return null;
}

/** Orders squares front first: furthest in the side's forward direction. */
function frontFirst(coords: Coord[], side: Side): Coord[] {
  return [...coords].sort((a, b) => (side === 'red' ? b.row - a.row : a.row - b.row));
}

/** Computes the move the text stands for and returns a moved copy; the given board is not changed. */
export function applyNotation(board: Board, text: string, side: Side): ApplyNotationResult {
  const parsed = parseNotation(text);
  if (!parsed) return { ok: false, reason: `Không parse được ký pháp "${text}"` };
  const found = findPiecesOnFile(board, parsed.type, side, parsed.fromFile);
  if (found.length === 0) {
    return { ok: false, reason: `Không tìm thấy quân ${parsed.type} bên ${side} trên lộ ${parsed.fromFile}` };
  }
  let candidates = frontFirst(found, side);
  if (parsed.disambig === 'front') candidates = candidates.slice(0, 1);
  else if (parsed.disambig === 'rear') candidates = candidates.slice(-1);
  else if (candidates.length > 1 && parsed.action === 'retreat') candidates.reverse();

  for (const from of candidates) {
    const to = computeDestination(parsed, from, side);
    if (!to || !isOnBoard(to.col, to.row)) continue;
    const target = getSquare(board, to.col, to.row);
    if (target && target.side === side) continue;
    const piece = getSquare(board, from.col, from.row) as Piece;
    const newBoard = cloneBoard(board);
    newBoard[to.row][to.col] = piece;
    newBoard[from.row][from.col] = null;
    const move: GameMove = { side, notation: text, piece, from, to };
    if (target) move.captured = target;
    if (parsed.flags.length > 0) move.flags = parsed.flags;
    return { ok: true, move, newBoard };
  }
  return { ok: false, reason: `Không tính được nước hợp lệ cho "${text}"` };
}

/** Writes the notation of a move given by squares; board is the position before the move. No flags. */
export function notationFromMove(board: Board, from: Coord, to: Coord, piece: Piece): string {
  const side = piece.side;
  const file = colToFile(from.col, side);
  let prefix = '';
  const same = frontFirst(findPiecesOnFile(board, piece.type, side, file), side);
  if (same.length > 1) {
    const index = same.findIndex((c) => c.col === from.col && c.row === from.row);
    if (index === 0) prefix = 't';
    else if (index === same.length - 1) prefix = 'h';
  }
  const head = `${prefix}${piece.type}${file}`;
  if (to.row === from.row) return `${head}-${colToFile(to.col, side)}`;
  const forward = side === 'red' ? to.row > from.row : to.row < from.row;
  const action = forward ? '.' : '/';
  switch (piece.type) {
    case 'C':
      return `${head}${action}1`;
    case 'M':
    case 'T':
    case 'S':
      return `${head}${action}${colToFile(to.col, side)}`;
    default:
      return `${head}${action}${Math.abs(to.row - from.row)}`;
  }
}
