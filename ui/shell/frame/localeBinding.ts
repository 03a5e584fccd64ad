// What the frame needs from the locale layer: the locale store with its first-run flags and the
// resolution of "system". Temporary stand-in until the i18n module provides the locale store; the
// frame imports these names only from here.

import i18n from 'i18next';
import { createPersistedStore } from '../persistence';

export type LocaleCode = 'vi' | 'en' | 'zh' | 'zh-Hant';
export type LocalePreference = LocaleCode | 'system';

export function detectSystemLocale(): LocaleCode {
  const tag = (typeof navigator !== 'undefined' && (navigator.languages?.[0] ?? navigator.language)) || 'en-US';
  const lower = tag.toLowerCase();
  const language = lower.split(/[-_]/)[0];
  if (language === 'zh') {
    return /hant|-tw|-hk|-mo/.test(lower) ? 'zh-Hant' : 'zh';
  }
  if (language === 'vi' || language === 'en') return language;
  return 'vi';
}

export function resolveLocale(preference: LocalePreference): LocaleCode {
  return preference === 'system' ? detectSystemLocale() : preference;
}

function switchLanguage(code: LocaleCode): void {
  void i18n.changeLanguage?.(code)?.catch?.(() => undefined);
}

interface LocaleState {
  preference: LocalePreference;
  hasChosenLocale: boolean;
  hasSeenAppIntro: boolean;
  setPreference: (preference: LocalePreference) => void;
  completeLocaleOnboarding: (code: LocaleCode) => void;
  completeAppIntro: () => void;
}

type Persisted = Pick<LocaleState, 'preference' | 'hasChosenLocale' | 'hasSeenAppIntro'>;

export const useLocaleStore = createPersistedStore<LocaleState, Persisted>(
  {
    name: 'locale-preference',
    version: 2,
    partialize: (s) => ({ preference: s.preference, hasChosenLocale: s.hasChosenLocale, hasSeenAppIntro: s.hasSeenAppIntro }),
    migrate: (stored, version) => {
      const s = (stored ?? {}) as Partial<Persisted>;
      const preference = s.preference ?? 'system';
      if (version === 0) return { preference, hasChosenLocale: true, hasSeenAppIntro: true };
      if (version === 1) return { preference, hasChosenLocale: s.hasChosenLocale ?? false, hasSeenAppIntro: s.hasChosenLocale ?? false };
      return { preference, hasChosenLocale: s.hasChosenLocale ?? false, hasSeenAppIntro: s.hasSeenAppIntro ?? false };
    },
    onReady: (state) => switchLanguage(resolveLocale(state.preference)),
  },
  (set) => ({
    preference: 'system',
    hasChosenLocale: false,
    hasSeenAppIntro: false,
    setPreference: (preference) => {
      set({ preference });
      switchLanguage(resolveLocale(preference));
    },
    completeLocaleOnboarding: (code) => {
      set({ preference: code, hasChosenLocale: true });
      switchLanguage(code);
    },
    completeAppIntro: () => set({ hasSeenAppIntro: true }),
  }),
);
