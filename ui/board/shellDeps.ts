// The few things the board takes from the interface shell (theme mode and colours, scaling, strings,
// analytics, the feedback preferences), gathered in one module so the board's own files reach the
// shell through one door.

import i18next from 'i18next';
import { useSyncExternalStore } from 'react';
import {
  Fonts,
  PLAY_ACCENT,
  Spacing,
  ms,
  useTheme,
  useThemeMode as useShellThemeMode,
  type AppTheme,
  type ThemeMode,
} from '../shell/theme';
import {
  trackPreferenceChange as shellTrackPreferenceChange,
  trackShareBoardResult as shellTrackShareBoardResult,
  trackShareBoardStart as shellTrackShareBoardStart,
} from '../shell/remote/analytics';
import { useFeedbackPreferenceStore } from '../shell/preferences/feedbackPreference';

export { Fonts, Spacing, ms, useTheme, useFeedbackPreferenceStore };
export type { AppTheme, ThemeMode };

/** Theme mode forced by the board's test page (null: follow the shell). */
let themeModeOverride: ThemeMode | null = null;
export function setBoardThemeModeOverride(mode: ThemeMode | null): void {
  themeModeOverride = mode;
}

export function useThemeMode(): ThemeMode {
  const mode = useShellThemeMode();
  return themeModeOverride ?? mode;
}

export function usePlayAccent(): string {
  return PLAY_ACCENT[useThemeMode()].primary;
}

// ---- strings ---------------------------------------------------------------------------------

/** English texts of the keys the board uses, shown when the string tables are not loaded. */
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
  'board.pieceName.X': 'Rook',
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

function subscribeLanguage(onChange: () => void): () => void {
  i18next.on('languageChanged', onChange);
  return () => i18next.off('languageChanged', onChange);
}

/** The interface language; a component that shows texts re-renders when it changes. */
export function useBoardLanguage(): string {
  return useSyncExternalStore(
    subscribeLanguage,
    () => i18next.language ?? '',
    () => '',
  );
}

// ---- analytics -------------------------------------------------------------------------------

export type ShareResult = 'shared' | 'saved' | 'cancelled' | 'error';
export type ShareSource = 'board_setup' | 'solve' | 'play' | 'game_review';

export function trackPreferenceChange(kind: 'board_skin' | 'piece_skin', value: string): void {
  shellTrackPreferenceChange(kind, value);
}
export function trackShareBoardStart(source: ShareSource): void {
  shellTrackShareBoardStart(source);
}
export function trackShareBoardResult(source: ShareSource, result: ShareResult): void {
  shellTrackShareBoardResult(source, result);
}
