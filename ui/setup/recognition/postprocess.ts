// Turns the recognised grid of the host (labels in image orientation, with per-cell scores, brightness and
// redness) into a board that a xiangqi position can hold: Red turned to row 0 (decided on the raw grid),
// uncertain pieces blanked, colours repaired for photographs without colour, pieces moved to the colour
// that may stand there, and no more pieces of a kind than the rules allow, the most confident first.

import { type Board, type Piece, type PieceType, type Side, emptyBoard } from '../../board/rules/model';
import { MAX_PIECE_COUNT, isLegalSetupSquare } from '../../board/rules/setup';

export const LAYOUT_CLASSES = ['.', 'x', 'K', 'A', 'B', 'N', 'R', 'C', 'P', 'k', 'a', 'b', 'n', 'r', 'c', 'p'] as const;
export type LayoutCell = (typeof LAYOUT_CLASSES)[number];
export type Layout = string[][];
export type Grid = number[][];

export const MIN_PIECE_CONFIDENCE = 0.5;
export const RECOLOR_REDNESS_LIMIT = 0.12;
export const RECOLOR_SEPARATION_LIMIT = 0.8;
export const RECOLOR_BRIGHTNESS_GAP = 10;

const TYPE_OF_LABEL: Readonly<Record<string, PieceType>> = { k: 'Tg', a: 'S', b: 'T', n: 'M', r: 'X', c: 'P', p: 'C' };

export function isLayoutCell(label: unknown): label is LayoutCell {
  return typeof label === 'string' && (LAYOUT_CLASSES as readonly string[]).includes(label);
}

const isPieceLabel = (label: string) => label !== '.' && label !== 'x';
const isGrid = (g: unknown, rows: number): g is unknown[][] =>
  Array.isArray(g) && g.length === rows && g.every((r) => Array.isArray(r));

/** Fails with the texts the recognition call ends with when the layout is not 10 × 9 known labels. */
export function checkLayout(layout: unknown): asserts layout is Layout {
  if (!Array.isArray(layout) || layout.length !== 10 || !layout.every((r) => Array.isArray(r) && r.length === 9)) {
    throw new Error('layout must be 10×9');
  }
  for (const row of layout as unknown[][])
    for (const cell of row) if (!isLayoutCell(cell)) throw new Error(`unexpected layout cell ${String(cell)}`);
}

export function blankUncertainPieces(layout: Layout, scores?: unknown): Layout {
  if (!isGrid(scores, 10)) return layout;
  return layout.map((row, r) =>
    row.map((label, c) => {
      const score = (scores as unknown[][])[r]?.[c];
      return isPieceLabel(label) && typeof score === 'number' && score < MIN_PIECE_CONFIDENCE ? '.' : label;
    }),
  );
}

/**
 * Two-class split of the pieces by brightness, used only when the photograph carries little colour: the
 * darker group becomes one colour and the lighter the other, whichever agrees with most of the model's
 * labels. Returns the same layout when nothing is repaired.
 */
export function recolorByFill(layout: Layout, fill: { luma?: unknown; redness?: unknown }): Layout {
  const { luma, redness } = fill;
  if (!Array.isArray(luma) || !Array.isArray(redness)) return layout;
  const cells: { r: number; c: number; luma: number; black: boolean }[] = [];
  const reds: number[] = [];
  layout.forEach((row, r) =>
    row.forEach((label, c) => {
      if (!isPieceLabel(label)) return;
      cells.push({ r, c, luma: Number((luma as unknown[][])[r]?.[c]), black: label === label.toLowerCase() });
      reds.push(Number((redness as unknown[][])[r]?.[c]));
    }),
  );
  const f = cells.length;
  if (f < 4) return layout;
  if (cells.some((x) => !Number.isFinite(x.luma)) || reds.some((x) => !Number.isFinite(x))) return layout;
  reds.sort((a, b) => a - b);
  if (reds[Math.min(f - 1, Math.floor(0.9 * f))] > RECOLOR_REDNESS_LIMIT) return layout;
  const p = cells.map((x) => x.luma).sort((a, b) => a - b);
  const m = p.reduce((s, v) => s + v, 0) / f;
  const v = p.reduce((s, x) => s + (x - m) * (x - m), 0) / f;
  if (v <= 0) return layout;
  let best = -1;
  let split = -1;
  let darkSum = 0;
  for (let t = 1; t < f; t++) {
    darkSum += p[t - 1];
    if (t < 2 || f - t < 2) continue;
    const gap = darkSum / t - (m * f - darkSum) / (f - t);
    const separation = ((t * (f - t)) / (f * f)) * gap * gap / v;
    if (separation > best) {
      best = separation;
      split = t;
    }
  }
  if (split < 0 || best < RECOLOR_SEPARATION_LIMIT || p[split] - p[split - 1] < RECOLOR_BRIGHTNESS_GAP) return layout;
  const threshold = (p[split - 1] + p[split]) / 2;
  const agree = cells.filter((x) => x.luma < threshold === x.black).length;
  const darkIsBlack = 2 * agree >= f;
  const out = layout.map((row) => [...row]);
  for (const x of cells) {
    const dark = x.luma < threshold;
    const label = out[x.r][x.c];
    out[x.r][x.c] = dark === darkIsBlack ? label.toLowerCase() : label.toUpperCase();
  }
  return out;
}

function pieceOfLabel(label: string): Piece | null {
  if (!isPieceLabel(label)) return null;
  const type = TYPE_OF_LABEL[label.toLowerCase()];
  if (!type) return null;
  return { type, side: label === label.toLowerCase() ? 'black' : 'red' };
}

/** The top of the photograph becomes row 9 (Black's back rank); every square gets a piece of its own. */
export function layoutToUnorientedBoard(layout: Layout): Board {
  if (!Array.isArray(layout) || layout.length !== 10 || !layout.every((r) => Array.isArray(r) && r.length === 9)) {
    throw new Error('layout must be 10×9');
  }
  const board = emptyBoard();
  for (let r = 0; r < 10; r++) for (let c = 0; c < 9; c++) board[9 - r][c] = pieceOfLabel(layout[r][c]);
  return board;
}

function kingRows(board: Board, side: Side): number[] {
  const rows: number[] = [];
  for (let row = 0; row < 10; row++)
    for (let col = 0; col < 9; col++) {
      const p = board[row]?.[col];
      if (p && p.type === 'Tg' && p.side === side) rows.push(row);
    }
  return rows;
}

/** True when every red king stands in rows 7-9 and every black king in rows 0-2, with one of each at least. */
export function shouldRotateRecognizedBoard(board: Board): boolean {
  const red = kingRows(board, 'red');
  const black = kingRows(board, 'black');
  return red.length > 0 && black.length > 0 && red.every((r) => r >= 7) && black.every((r) => r <= 2);
}

export function rotateBoard180(board: Board): Board {
  const out = emptyBoard();
  for (let row = 0; row < 10; row++)
    for (let col = 0; col < 9; col++) {
      const p = board[9 - row]?.[8 - col];
      out[row][col] = p ? { type: p.type, side: p.side } : null;
    }
  return out;
}

/** The scores on the squares of the oriented board, or null when they are not 10 × 9. */
export function layoutScoresToBoard(scores: unknown, rotated: boolean): Grid | null {
  if (!isGrid(scores, 10) || !(scores as unknown[][]).every((r) => r.length === 9)) return null;
  const grid = (scores as unknown[][]).map((_, r) => [...(scores as unknown[][])[9 - r]] as number[]);
  if (!rotated) return grid;
  return grid.map((_, r) => grid[9 - r].map((_v, c) => grid[9 - r][8 - c]));
}

/** A piece where only the other colour may stand becomes that colour; otherwise it is kept. */
export function recolorIllegalPieces(board: Board): Board {
  const out = emptyBoard();
  for (let row = 0; row < 10; row++)
    for (let col = 0; col < 9; col++) {
      const p = board[row]?.[col];
      if (!p) continue;
      const other: Piece = { type: p.type, side: p.side === 'red' ? 'black' : 'red' };
      out[row][col] = isLegalSetupSquare(p, col, row) || !isLegalSetupSquare(other, col, row) ? { ...p } : other;
    }
  return out;
}

/** Keeps the pieces that may stand where they are, no more of a kind than allowed, most confident first. */
export function sanitizeRecognizedBoard(board: Board, scores?: Grid | null): Board {
  const recolored = recolorIllegalPieces(board);
  const list: { piece: Piece; row: number; col: number; score: number; order: number }[] = [];
  for (let row = 0; row < 10; row++)
    for (let col = 0; col < 9; col++) {
      const piece = recolored[row][col];
      if (!piece) continue;
      const s = scores?.[row]?.[col];
      list.push({ piece, row, col, score: typeof s === 'number' && !Number.isNaN(s) ? s : 1, order: list.length });
    }
  list.sort((a, b) => b.score - a.score || a.order - b.order);
  const out = emptyBoard();
  const placed = new Map<string, number>();
  for (const { piece, row, col } of list) {
    const key = `${piece.side}:${piece.type}`;
    const n = placed.get(key) ?? 0;
    if (!isLegalSetupSquare(piece, col, row) || n >= MAX_PIECE_COUNT[piece.type]) continue;
    placed.set(key, n + 1);
    out[row][col] = { ...piece };
  }
  return out;
}

export interface RecognizeReply {
  layout: unknown;
  scores?: unknown;
  cellLuma?: unknown;
  cellRedness?: unknown;
  [key: string]: unknown;
}

export interface RecognizedBoard extends RecognizeReply {
  layout: Layout;
  rawBoard: Board;
  board: Board;
}

/**
 * The whole post-processing of one reply, in order. The board's orientation is decided from the kings of
 * the raw grid: blanking an uncertain but right king, or recolouring one, would leave the board unturned
 * and every later step would then work on the wrong side's squares.
 */
export function processRecognizeReply(reply: RecognizeReply): RecognizedBoard {
  const layout = reply?.layout;
  checkLayout(layout);
  const rotated = shouldRotateRecognizedBoard(layoutToUnorientedBoard(layout));
  const l1 = blankUncertainPieces(layout, reply.scores);
  const l2 = recolorByFill(l1, { luma: reply.cellLuma, redness: reply.cellRedness });
  const b0 = layoutToUnorientedBoard(l2);
  const rawBoard = rotated ? rotateBoard180(b0) : b0;
  const board = sanitizeRecognizedBoard(rawBoard, layoutScoresToBoard(reply.scores, rotated));
  return { ...reply, layout: l2, rawBoard, board };
}
