// The interface languages and the locale preference.

/** The four interface languages; Vietnamese is the base language and the fallback. */
export const LOCALE_CODES = ['vi', 'en', 'zh', 'zh-Hant'] as const;
export type LocaleCode = (typeof LOCALE_CODES)[number];

/** A stored language choice: one of the locales, or "system" to follow the system's language. */
export type LocalePreference = LocaleCode | 'system';

export const FALLBACK_LOCALE: LocaleCode = 'vi';

export function isLocaleCode(value: unknown): value is LocaleCode {
  return typeof value === 'string' && (LOCALE_CODES as readonly string[]).includes(value);
}

export function isLocalePreference(value: unknown): value is LocalePreference {
  return value === 'system' || isLocaleCode(value);
}
