// The theme preference (light, dark or following the system) and the colour scheme it resolves to.

import { useEffect, useState, useSyncExternalStore } from 'react';
import { BOARD_PALETTE, type BoardPalette } from './boardPalette';
import { createPersistedStore } from '../persistence';
import { WOOD_APP_THEME, type AppTheme, type ColorScheme, type ThemeMode } from './tokens';

export type ThemePreference = 'light' | 'dark' | 'system';

export const THEME_PREFERENCES: readonly ThemePreference[] = ['light', 'dark', 'system'];

interface ThemeState {
  preference: ThemePreference;
  setPreference: (preference: ThemePreference) => void;
}

const isPreference = (value: unknown): value is ThemePreference =>
  typeof value === 'string' && (THEME_PREFERENCES as readonly string[]).includes(value);

export const useThemeStore = createPersistedStore<ThemeState, { preference: ThemePreference }>(
  {
    name: 'theme-preference',
    version: 0,
    partialize: (state) => ({ preference: state.preference }),
    // a stored preference outside the three values is ignored
    merge: (stored, current) => ({
      ...current,
      ...(stored && isPreference(stored.preference) ? { preference: stored.preference } : {}),
    }),
  },
  (set) => ({
    preference: 'system',
    setPreference: (preference) => set({ preference }),
  }),
);

// The operating system's scheme as the web view reports it, followed live.
const DARK_QUERY = '(prefers-color-scheme: dark)';

// One query for the page, asked once: every component that draws with the theme reads it, and a list
// of thousands of rows would otherwise ask the web view thousands of times.
let darkQuery: MediaQueryList | null | undefined;

function systemQuery(): MediaQueryList | null {
  if (darkQuery === undefined) {
    darkQuery = typeof window === 'undefined' || typeof window.matchMedia !== 'function' ? null : window.matchMedia(DARK_QUERY);
  }
  return darkQuery;
}

function subscribeSystemScheme(onChange: () => void): () => void {
  const query = systemQuery();
  if (!query) return () => undefined;
  query.addEventListener?.('change', onChange);
  return () => query.removeEventListener?.('change', onChange);
}

export function readSystemColorScheme(): ColorScheme {
  return systemQuery()?.matches ? 'dark' : 'light';
}

export function useSystemColorScheme(): ColorScheme {
  return useSyncExternalStore(subscribeSystemScheme, readSystemColorScheme, () => 'light');
}

export function resolveColorScheme(preference: ThemePreference, system: ColorScheme): ColorScheme {
  return preference === 'system' ? system : preference;
}

export function useThemePreference() {
  const preference = useThemeStore((s) => s.preference);
  const setPreference = useThemeStore((s) => s.setPreference);
  const isReady = useThemeStore((s) => s._hasHydrated);
  const system = useSystemColorScheme();
  return { preference, setPreference, colorScheme: resolveColorScheme(preference, system), isReady, system };
}

export function useResolvedColorScheme(): ColorScheme {
  return useThemePreference().colorScheme;
}

/**
 * The preference the host read from the store before the page loaded (the desktop host puts it on the
 * document element at document start), or null in a plain browser.
 */
export function bootThemePreference(): ThemePreference | null {
  if (typeof document === 'undefined') return null;
  const value = document.documentElement?.dataset?.bootTheme;
  return isPreference(value) ? value : null;
}

/**
 * The scheme screens draw with: until the stored preference is known, the one the pages were drawn with
 * before the scripts ran (the host's stored preference, else light); the resolved scheme after that.
 */
export function useColorScheme(): ColorScheme {
  const { colorScheme, isReady, system } = useThemePreference();
  const [mounted, setMounted] = useState(false);
  useEffect(() => setMounted(true), []);
  if (mounted && isReady) return colorScheme;
  const boot = bootThemePreference();
  return boot ? resolveColorScheme(boot, system) : 'light';
}

export function useThemeMode(): ThemeMode {
  return useColorScheme() === 'dark' ? 'dark' : 'light';
}

export function useTheme(): AppTheme {
  return WOOD_APP_THEME[useThemeMode()];
}

export function useBoardPalette(): BoardPalette {
  return BOARD_PALETTE[useThemeMode()];
}

/** The bottom safe-area inset: none in a desktop window. */
export function useScreenBottomInset(): number {
  return 0;
}
