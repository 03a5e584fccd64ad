// The persisted language choice (`locale-preference`) with its first-run flags.

import { useShallow } from 'zustand/react/shallow';
import { createPersistedStore } from '../persistence';
import { changeLanguage } from './instance';
import { LOCALE_STORE_KEY, migrateLocalePreference, resolveLocale, type PersistedLocaleState } from './localePreference';
import type { LocaleCode, LocalePreference } from './locales';

export { LOCALE_STORE_KEY, migrateLocalePreference, resolveLocale, type PersistedLocaleState } from './localePreference';
export const LOCALE_STORE_VERSION = 2;

export interface LocaleState extends PersistedLocaleState {
  setPreference: (preference: LocalePreference) => void;
  completeLocaleOnboarding: (code: LocaleCode) => void;
  completeAppIntro: () => void;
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
