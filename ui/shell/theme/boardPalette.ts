// Board colours shared by every screen. The application theme derives its wood, line and table
// colours from these two variants.

export interface BoardPalette {
  background: string;
  woodLight: string;
  woodDark: string;
  grain: string;
  line: string;
  frameLight: string;
  frame: string;
  frameDark: string;
  table: string;
  tableElement: string;
  tableBorder: string;
  muted: string;
  riverOpacity: number;
  moveArrowBlack: string;
  pieceFace: string;
  red: string;
  black: string;
  pieceShadowOpacity: number;
}

export type BoardPaletteMode = 'light' | 'dark';

const SHARED = {
  moveArrowBlack: '#1c1c1c',
  pieceFace: '#f6e8c4',
  red: '#c4352b',
  black: '#1c1c1c',
  pieceShadowOpacity: 0.22,
} as const;

export const BOARD_PALETTE: Readonly<Record<BoardPaletteMode, BoardPalette>> = Object.freeze({
  light: Object.freeze({
    background: '#f3ddab',
    woodLight: '#fbf0d2',
    woodDark: '#e0bc72',
    grain: '#b07a38',
    line: '#5a3814',
    frameLight: '#c08a4a',
    frame: '#8a5524',
    frameDark: '#5a3014',
    table: '#e6d0a8',
    tableElement: '#dcc49a',
    tableBorder: '#c4a06a',
    muted: '#7a5530',
    riverOpacity: 0.38,
    ...SHARED,
  }),
  dark: Object.freeze({
    background: '#7a522c',
    woodLight: '#8a6238',
    woodDark: '#4a2a14',
    grain: '#3a1e0c',
    line: '#e8d4a8',
    frameLight: '#8a5a30',
    frame: '#5a3418',
    frameDark: '#2a1608',
    table: '#3d2414',
    tableElement: '#5c3d24',
    tableBorder: '#7a5a38',
    muted: '#c8b898',
    riverOpacity: 0.36,
    ...SHARED,
  }),
});

/** Colour of choice arrows, user sketches and studied labels. */
export const DEFAULT_CHOICE_COLOR = '#1e8f4a';

export type PaletteSide = 'red' | 'black';

/** A side's own colour: rings, banner and victory badge. */
export function sideColor(palette: BoardPalette, side: PaletteSide): string {
  return side === 'red' ? palette.red : palette.black;
}

/** Colour of a side's move arrows. */
export function moveArrowColor(palette: BoardPalette, side: PaletteSide): string {
  return side === 'red' ? palette.red : palette.moveArrowBlack;
}
