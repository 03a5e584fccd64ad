// The persisted language choice (`locale-preference`) with its first-run flags.

import { useShallow } from 'zustand/react/shallow';
import { createPersistedStore } from '../persistence';
import { detectSystemLocale } from './detectSystemLocale';
import { changeLanguage } from './instance';
import { isLocaleCode, type LocaleCode, type LocalePreference } from './locales';

export const LOCALE_STORE_KEY = 'locale-preference';
export const LOCALE_STORE_VERSION = 2;

export interface PersistedLocaleState {
  preference: LocalePreference;
  hasChosenLocale: boolean;
  hasSeenAppIntro: boolean;
}

export interface LocaleState extends PersistedLocaleState {
  setPreference: (preference: LocalePreference) => void;
  completeLocaleOnboarding: (code: LocaleCode) => void;
  completeAppIntro: () => void;
}

/** "system" resolves to the system's language (read again on every call); a locale stands for itself. */
export function resolveLocale(preference: LocalePreference): LocaleCode {
  return isLocaleCode(preference) ? preference : detectSystemLocale();
}

function asRecord(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

function flag(value: unknown): boolean | undefined {
  return typeof value === 'boolean' ? value : undefined;
}

/**
 * Brings a stored state of an older layout to the current one.
 * Version 0 (which includes the legacy bare values "vi", "en", "system") predates the first-run screens,
 * so its user has seen them; version 1 had no intro flag, so the intro counts as seen when the language
 * was chosen. A missing preference becomes "system".
 */
export function migrateLocalePreference(stored: unknown, storedVersion: number): PersistedLocaleState {
  const s = asRecord(stored);
  const preference = typeof s.preference === 'string' && s.preference !== '' ? (s.preference as LocalePreference) : 'system';
  if (storedVersion === 0) return { preference, hasChosenLocale: true, hasSeenAppIntro: true };
  if (storedVersion === 1) {
    const chosen = flag(s.hasChosenLocale) ?? false;
    return { preference, hasChosenLocale: chosen, hasSeenAppIntro: chosen };
  }
  return {
    preference,
    hasChosenLocale: flag(s.hasChosenLocale) ?? false,
    hasSeenAppIntro: flag(s.hasSeenAppIntro) ?? false,
  };
}

export const useLocaleStore = createPersistedStore<LocaleState, PersistedLocaleState>(
  {
    name: LOCALE_STORE_KEY,
    version: LOCALE_STORE_VERSION,
    partialize: (s) => ({ preference: s.preference, hasChosenLocale: s.hasChosenLocale, hasSeenAppIntro: s.hasSeenAppIntro }),
    migrate: migrateLocalePreference,
    // once read back (and marked ready), the interface follows the stored choice
    onReady: (state) => void changeLanguage(resolveLocale(state.preference)),
  },
  (set) => ({
    preference: 'system',
    hasChosenLocale: false,
    hasSeenAppIntro: false,
    setPreference: (preference) => {
      set({ preference });
      void changeLanguage(resolveLocale(preference));
    },
    completeLocaleOnboarding: (code) => {
      set({ preference: code, hasChosenLocale: true });
      void changeLanguage(code);
    },
    completeAppIntro: () => set({ hasSeenAppIntro: true }),
  }),
);

/** The locale store as screens use it. */
export function useLocalePreference() {
  const s = useLocaleStore(
    useShallow((state) => ({
      preference: state.preference,
      setPreference: state.setPreference,
      hasChosenLocale: state.hasChosenLocale,
      completeLocaleOnboarding: state.completeLocaleOnboarding,
      hasSeenAppIntro: state.hasSeenAppIntro,
      completeAppIntro: state.completeAppIntro,
      isReady: state._hasHydrated,
    })),
  );
  return { ...s, resolvedLocale: resolveLocale(s.preference) };
}
