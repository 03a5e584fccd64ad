// Board sizes and the mapping between board squares and points of a board view.

import type { Coord } from './rules/model';
import { Spacing } from './shellDeps';

export const COLS = 9;
export const ROWS = 10;
/** A piece's box relative to a cell. */
export const PIECE_CELL_RATIO = 1.12;
/** A piece image relative to its box. */
export const PIECE_GLYPH_SCALE = 1.08;
/** Diameter of the round piece inside a piece image, relative to the image. */
export const PIECE_SKIN_DISC_RATIO = 23 / 30;

export const NARROW_BOARD_INSET = { horizontal: Spacing.two, top: Spacing.two } as const;
export const WIDE_VIEWER_MIN_WIDTH = 900;
export const WIDE_VIEWER_PAGER_HEIGHT = 44;
export const WIDE_VIEWER_CONTROLS_HEIGHT = 72;
export const WIDE_BOARD_SLOT_INSET = Spacing.two;
export const PLAY_CONTROLS_CHROME = 96;
export const MaxContentWidth = 800;
const DEFAULT_BOARD_CAP = 680;

/** The visible disc of a piece whose box is `size`. */
export function pieceDiscSize(size: number): number {
  return size * PIECE_GLYPH_SCALE * PIECE_SKIN_DISC_RATIO;
}

/** The widest board (a whole number of pixels) whose height, 10/9 of its width, fits the space. */
export function fitBoardSize(width: number, height: number, cap = DEFAULT_BOARD_CAP): number {
  if (!(width > 0) || !(height > 0)) return 0;
  return Math.max(0, Math.floor(Math.min(width, (height * 9) / 10, cap)));
}

export function fullWidthBoardSize(width: number, inset = 0): number {
  return Math.max(0, Math.min(width, MaxContentWidth) - inset);
}

export function innerBoardSlot(width: number, height: number): { width: number; height: number } {
  return {
    width: Math.max(0, width - 2 * NARROW_BOARD_INSET.horizontal),
    height: Math.max(0, height - NARROW_BOARD_INSET.top),
  };
}

export function playBoardSize(
  windowWidth: number,
  windowHeight: number,
  headerHeight = 56,
  inset = 0,
  chrome = PLAY_CONTROLS_CHROME,
): number {
  return fitBoardSize(fullWidthBoardSize(windowWidth, inset), windowHeight - headerHeight - chrome);
}

export function isWideViewerLayout(windowWidth: number): boolean {
  return windowWidth >= WIDE_VIEWER_MIN_WIDTH;
}

export function cucViewerMaxSlotHeight(
  windowHeight: number,
  headerHeight: number,
  bottomChrome: number,
  { tabBar = 0, rowInset = 0, safeBottom = 0 }: { tabBar?: number; rowInset?: number; safeBottom?: number } = {},
): number {
  return Math.max(0, windowHeight - headerHeight - bottomChrome - tabBar - rowInset - safeBottom);
}

export interface CucViewerBoardSizeInput {
  windowWidth: number;
  windowHeight: number;
  headerHeight: number;
  bottomChrome: number;
  slotWidth: number;
  slotHeight: number;
  wide: boolean;
  tabBar?: number;
  safeBottom?: number;
  narrowInset?: { horizontal: number; top: number };
}

export function cucViewerBoardSize(input: CucViewerBoardSizeInput): number {
  const { windowWidth, windowHeight, headerHeight, bottomChrome, slotWidth, slotHeight, wide } = input;
  const tabBar = input.tabBar ?? 0;
  const safeBottom = input.safeBottom ?? 0;
  const available = wide
    ? windowWidth - 360 - 48
    : fullWidthBoardSize(windowWidth, 2 * (input.narrowInset?.horizontal ?? 0));
  const width = Math.min(slotWidth > 0 ? slotWidth : Math.max(0, available), MaxContentWidth);
  if (slotWidth > 0 && slotHeight > 0) return fitBoardSize(width, slotHeight);
  return fitBoardSize(
    width,
    cucViewerMaxSlotHeight(windowHeight, headerHeight, bottomChrome, {
      tabBar: wide ? 0 : tabBar,
      rowInset: wide ? WIDE_BOARD_SLOT_INSET : (input.narrowInset?.top ?? 0),
      safeBottom,
    }),
  );
}

// ---- one board view ---------------------------------------------------------------------------

export interface BoardMetrics {
  width: number;
  height: number;
  cell: number;
}

export function boardMetrics(size: number): BoardMetrics {
  const cell = size / COLS;
  return { width: size, height: cell * ROWS, cell };
}

/** Column index on screen (0 = left) of a board column. */
export function screenCol(col: number, flipped: boolean, mirrored: boolean): number {
  return flipped !== mirrored ? 8 - col : col;
}

/** Row index on screen (0 = top) of a board row. */
export function screenRow(row: number, flipped: boolean): number {
  return flipped ? row : 9 - row;
}

export interface SquarePoints {
  x: (col: number) => number;
  y: (row: number) => number;
}

export function squarePoints(padding: number, cell: number, flipped: boolean, mirrored: boolean): SquarePoints {
  return {
    x: (col) => padding + screenCol(col, flipped, mirrored) * cell,
    y: (row) => padding + screenRow(row, flipped) * cell,
  };
}

function nearestLine(v: number, padding: number, cell: number, count: number): number {
  let best = 0;
  let bestDist = Math.abs(v - padding);
  for (let i = 1; i < count; i++) {
    const d = Math.abs(v - (padding + i * cell));
    if (d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

/** The square nearest to a point of the view, or null when the point lies outside the view. */
export function coordFromBoardPoint(
  x: number,
  y: number,
  padding: number,
  cell: number,
  flipped: boolean,
  mirrored: boolean,
): Coord | null {
  const half = cell / 2;
  if (!(x >= padding - half && x <= padding + 8 * cell + half)) return null;
  if (!(y >= padding - half && y <= padding + 9 * cell + half)) return null;
  const f = nearestLine(x, padding, cell, COLS);
  const i = nearestLine(y, padding, cell, ROWS);
  return { col: flipped !== mirrored ? 8 - f : f, row: flipped ? i : 9 - i };
}

// ---- the board skin image --------------------------------------------------------------------

export const BOARD_IMAGE_WIDTH = 1044;
export const BOARD_IMAGE_HEIGHT = 1181;
export const BOARD_IMAGE_GRID = { x0: 70.14, x1: 976.71, y0: 71.82, y1: 1112.18 } as const;

export interface BoardWoodLayout {
  width: number;
  height: number;
  left: number;
  top: number;
  transform: string | undefined;
}

/** Where the skin image goes so that its grid lines fall on the view's lines; null when empty. */
export function boardWoodLayout(cell: number, flipped: boolean, mirrored: boolean): BoardWoodLayout | null {
  const g = BOARD_IMAGE_GRID;
  const width = (8 * cell) / ((g.x1 - g.x0) / BOARD_IMAGE_WIDTH);
  const height = (9 * cell) / ((g.y1 - g.y0) / BOARD_IMAGE_HEIGHT);
  if (!(width > 0) || !(height > 0)) return null;
  const left = cell / 2 - (g.x0 / BOARD_IMAGE_WIDTH) * width;
  const top = cell / 2 - (g.y0 / BOARD_IMAGE_HEIGHT) * height;
  let transform: string | undefined;
  if (flipped && mirrored) transform = 'scaleY(-1)';
  else if (flipped) transform = 'rotate(180deg)';
  else if (mirrored) transform = 'scaleX(-1)';
  return { width, height, left, top, transform };
}
