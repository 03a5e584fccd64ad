// The stored language choice as data: its layouts, the resolution of "system", and the language the first
// screen will show. No store here: the page's start script uses this before the interface loads.

import { detectSystemLocale } from './detectSystemLocale';
import { isLocaleCode, type LocaleCode, type LocalePreference } from './locales';
import { peekStartValue } from '../persistence/startValues';

export interface PersistedLocaleState {
  preference: LocalePreference;
  hasChosenLocale: boolean;
  hasSeenAppIntro: boolean;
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

export const LOCALE_STORE_KEY = 'locale-preference';

/**
 * The language the first screen will show, from the stored choice the host handed over (the system's
 * language when there is none or it cannot be read). Used to fetch that language's strings early; the
 * locale store decides once it is read back.
 */
export function firstLocale(handed: string | null | undefined = peekStartValue(LOCALE_STORE_KEY)): LocaleCode {
  if (handed == null) return resolveLocale('system');
  let state: unknown = { preference: handed };
  let version = 0;
  if (handed.startsWith('{')) {
    try {
      const envelope = asRecord(JSON.parse(handed));
      state = envelope.state;
      version = typeof envelope.version === 'number' ? envelope.version : 0;
    } catch {
      return resolveLocale('system');
    }
  }
  const preference = migrateLocalePreference(state, version).preference;
  return resolveLocale(isLocaleCode(preference) ? preference : 'system');
}
