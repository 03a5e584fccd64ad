// The few things the board takes from the interface shell (theme mode and colours, scaling, strings,
// analytics, the feedback preferences), gathered in one module so the board's own files never reach
// into the shell directly. Pieces the shell does not provide yet are small stand-ins with the same
// shape and light-mode defaults.

import i18next from 'i18next';
import { create } from 'zustand';
import { BOARD_PALETTE } from './palette';

export type ThemeMode = 'light' | 'dark';

export interface AppTheme {
  text: string;
  background: string;
  backgroundElement: string;
  backgroundSelected: string;
  textSecondary: string;
}

const WOOD_APP_THEME: Record<ThemeMode, AppTheme> = {
  light: {
    text: BOARD_PALETTE.light.line,
    background: BOARD_PALETTE.light.woodLight,
    backgroundElement: BOARD_PALETTE.light.tableElement,
    backgroundSelected: BOARD_PALETTE.light.tableBorder,
    textSecondary: BOARD_PALETTE.light.muted,
  },
  dark: {
    text: '#efe6d4',
    background: BOARD_PALETTE.dark.woodLight,
    backgroundElement: BOARD_PALETTE.dark.tableElement,
    backgroundSelected: BOARD_PALETTE.dark.tableBorder,
    textSecondary: BOARD_PALETTE.dark.muted,
  },
};

export const PLAY_ACCENT_PRIMARY: Record<ThemeMode, string> = { light: '#2f7a4f', dark: '#7ec79b' };

/** Theme mode override used by the board's test page (null: follow the shell). */
let themeModeOverride: ThemeMode | null = null;
export function setBoardThemeModeOverride(mode: ThemeMode | null): void {
  themeModeOverride = mode;
}

export function useThemeMode(): ThemeMode {
  return themeModeOverride ?? 'light';
}

export function useTheme(): AppTheme {
  return WOOD_APP_THEME[useThemeMode()];
}

export function usePlayAccent(): string {
  return PLAY_ACCENT_PRIMARY[useThemeMode()];
}

/** Moderate scaling of text and spacing sizes. */
export function ms(size: number): number {
  return size;
}

export const Spacing = {
  half: ms(2),
  one: ms(4),
  two: ms(8),
  three: ms(16),
  four: ms(24),
  five: ms(32),
  six: ms(64),
} as const;

// ---- strings ---------------------------------------------------------------------------------

/** English texts of the keys the board uses, shown when the string tables do not hold the key. */
export const BOARD_STRING_DEFAULTS: Readonly<Record<string, string>> = {
  'library.appTitle': 'Brenquist',
  'board.boardLabel': 'Xiangqi board',
  'board.squareHint': 'Tap a piece, then tap a destination square to move',
  'board.squarePiece': '{{side}} {{piece}}, file {{file}}, rank {{rank}}',
  'board.squareEmpty': 'Empty square, file {{file}}, rank {{rank}}',
  'board.squareSelected': '{{base}}, selected',
  'board.squareLegal': '{{base}}, legal move',
  'board.pieceName.Tg': 'King',
  'board.pieceName.S': 'Advisor',
  'board.pieceName.T': 'Elephant',
  'board.pieceName.M': 'Horse',
  'board.pieceName.X': 'Chariot',
  'board.pieceName.P': 'Cannon',
  'board.pieceName.C': 'Pawn',
  'play.sideRed': 'Red',
  'play.sideBlack': 'Black',
  'board.check': 'Check',
  'board.redWins': 'Red wins',
  'board.blackWins': 'Black wins',
  'board.checkmate': 'Checkmate · 將死',
  'board.chooseVariant': 'Choose branch {{label}}',
  'board.chooseBranch': 'Choose branch {{index}}',
  'board.sketchLayer':
    'Diagram — drag between squares, or from a number badge to continue; tap a badge or arrow shaft to remove one; double-tap to clear all',
  'board.closeVictory': 'Close',
  'cuc.methodLabel': 'Var. {{n}}',
  'explore.boardSkin': 'Board',
  'explore.pieceSkin': 'Pieces',
  'explore.skinOption': 'Style {{n}}',
  'share.board': 'Share board image',
  'share.boardSaved': 'Board image downloaded',
  'share.boardFailed': 'Could not share the board image',
};

function interpolate(text: string, params?: Record<string, unknown>): string {
  if (!params) return text;
  return text.replace(/\{\{\s*(\w+)\s*\}\}/g, (whole, name: string) =>
    name in params ? String(params[name]) : whole,
  );
}

/** Looks a key up in the string tables, falling back to the board's English text. */
export function boardT(key: string, params?: Record<string, unknown>): string {
  try {
    if (i18next.isInitialized && i18next.exists(key)) return i18next.t(key, params ?? {}) as string;
  } catch {
    // fall through to the built-in text
  }
  return interpolate(BOARD_STRING_DEFAULTS[key] ?? key, params);
}

// ---- analytics -------------------------------------------------------------------------------

export type ShareResult = 'shared' | 'saved' | 'cancelled' | 'error';
export type ShareSource = 'board_setup' | 'solve' | 'play' | 'game_review';

export function trackPreferenceChange(_kind: string, _value: string): void {}
export function trackShareBoardStart(_source: ShareSource): void {}
export function trackShareBoardResult(_source: ShareSource, _result: ShareResult): void {}

// ---- feedback preferences --------------------------------------------------------------------

interface FeedbackPreferenceState {
  soundEnabled: boolean;
  hapticsEnabled: boolean;
  setSoundEnabled: (value: boolean) => void;
  setHapticsEnabled: (value: boolean) => void;
}

export const useFeedbackPreferenceStore = create<FeedbackPreferenceState>((set) => ({
  soundEnabled: true,
  hapticsEnabled: true,
  setSoundEnabled: (soundEnabled) => set({ soundEnabled }),
  setHapticsEnabled: (hapticsEnabled) => set({ hapticsEnabled }),
}));

export const Fonts = {
  sans: 'var(--font-display)',
  serif: 'var(--font-serif)',
  rounded: 'var(--font-rounded)',
  mono: 'var(--font-mono)',
} as const;
