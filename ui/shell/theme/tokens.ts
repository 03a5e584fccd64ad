// Colours, spacing and fonts shared by every screen.

import { BOARD_PALETTE, type BoardPalette } from './boardPalette';
import { ms, type Scaler } from './scaling';

export type ColorScheme = 'light' | 'dark';
export type ThemeMode = ColorScheme;

export interface AppTheme {
  text: string;
  background: string;
  backgroundElement: string;
  backgroundSelected: string;
  textSecondary: string;
}

export type AppThemeColor = keyof AppTheme;

export function woodAppTheme(palette: BoardPalette): AppTheme {
  return {
    text: palette.line,
    background: palette.woodLight,
    backgroundElement: palette.tableElement,
    backgroundSelected: palette.tableBorder,
    textSecondary: palette.muted,
  };
}

export const WOOD_APP_THEME: Readonly<Record<ThemeMode, AppTheme>> = Object.freeze({
  light: woodAppTheme(BOARD_PALETTE.light),
  dark: { ...woodAppTheme(BOARD_PALETTE.dark), text: '#efe6d4' },
});

export interface PlayAccent {
  primary: string;
  primaryPressed: string;
  primaryFg: string;
  surface: string;
  border: string;
  muted: string;
}

export const PLAY_ACCENT: Readonly<Record<ThemeMode, PlayAccent>> = Object.freeze({
  light: {
    primary: '#2f7a4f',
    primaryPressed: '#1e5c3a',
    primaryFg: BOARD_PALETTE.light.woodLight,
    surface: BOARD_PALETTE.light.woodLight,
    border: BOARD_PALETTE.light.tableBorder,
    muted: '#5a7a4a',
  },
  dark: {
    primary: '#7ec79b',
    primaryPressed: '#5a9e74',
    primaryFg: BOARD_PALETTE.dark.frameDark,
    surface: BOARD_PALETTE.dark.tableElement,
    border: BOARD_PALETTE.dark.tableBorder,
    muted: '#9cc9ad',
  },
});

/** The primary button of a confirmation that deletes something: red with a white label in both themes. */
export const DESTRUCTIVE_ACCENT = Object.freeze({ primary: '#c4352b', primaryPressed: '#9a2a22', primaryFg: '#ffffff' });

/** The gold accent of first-run, update and settings controls, with its white label. */
export const GOLD_ACCENT = '#d49a38';
export const GOLD_ACCENT_LABEL = '#ffffff';

export interface SpacingScale {
  half: number;
  one: number;
  two: number;
  three: number;
  four: number;
  five: number;
  six: number;
}

export function makeSpacing(scale: Pick<Scaler, 'ms'>): SpacingScale {
  return {
    half: scale.ms(2),
    one: scale.ms(4),
    two: scale.ms(8),
    three: scale.ms(16),
    four: scale.ms(24),
    five: scale.ms(32),
    six: scale.ms(64),
  };
}

export const Spacing: Readonly<SpacingScale> = Object.freeze(makeSpacing({ ms }));

/** Extra bottom padding under tab screens. */
export const BottomTabInset = 0;
/** The widest content column, in pixels. */
export const MaxContentWidth = 800;

export const Fonts = Object.freeze({
  sans: 'var(--font-display)',
  serif: 'var(--font-serif)',
  rounded: 'var(--font-rounded)',
  mono: 'var(--font-mono)',
});

/** Settings panels. */
export function woodPanelChrome(theme: AppTheme): { backgroundColor: string; borderColor: string } {
  return { backgroundColor: theme.backgroundElement, borderColor: theme.backgroundSelected };
}

/** Wooden buttons of the viewer and trainer controls. */
export function woodControlChrome(
  palette: BoardPalette,
  active = false,
): { backgroundColor: string; borderColor: string; color: string } {
  return {
    backgroundColor: active ? palette.frameDark : palette.frame,
    borderColor: active ? palette.woodLight : palette.frameDark,
    color: palette.pieceFace,
  };
}
