// The i18n instance: i18next with the four string tables, created when the interface loads.
//
// The module-level i18next instance is the one every screen uses (through react-i18next's
// useTranslation, which re-renders on a language change); it is initialised once, here.

import i18next, { type i18n as I18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { detectSystemLocale } from './detectSystemLocale';
import { FALLBACK_LOCALE, LOCALE_CODES, isLocaleCode, type LocaleCode } from './locales';
import { STRING_TABLES } from './tables';

export const I18N_NAMESPACES = ['ui', 'notation'] as const;
export const DEFAULT_NAMESPACE = 'ui';

/** The options every instance is created with; `lng` is the starting language. */
export function i18nOptions(lng: LocaleCode) {
  return {
    resources: STRING_TABLES as unknown as Record<string, Record<string, object>>,
    lng,
    fallbackLng: FALLBACK_LOCALE,
    supportedLngs: [...LOCALE_CODES],
    // a regional variant of a supported language ("en-GB") counts as supported
    nonExplicitSupportedLngs: true,
    ns: [...I18N_NAMESPACES],
    defaultNS: DEFAULT_NAMESPACE,
    // texts are shown as text, never as HTML, so values are put in as they are
    interpolation: { escapeValue: false },
    returnNull: false,
    initAsync: false,
  };
}

/** Initialises the shared instance (once) in the system's language and returns it. */
export function initI18n(lng: LocaleCode = detectSystemLocale()): I18n {
  if (!i18next.isInitialized) {
    void i18next.use(initReactI18next).init(i18nOptions(lng));
  }
  return i18next;
}

export const i18n: I18n = initI18n();

// the page's language follows the interface (right glyph forms for Chinese, screen readers)
function markDocumentLanguage(lng: string): void {
  if (typeof document !== 'undefined' && isLocaleCode(lng)) document.documentElement.lang = lng;
}
markDocumentLanguage(i18n.language);
const marked = i18n as I18n & { __documentLanguageMarked?: boolean };
if (!marked.__documentLanguageMarked) {
  marked.__documentLanguageMarked = true;
  i18n.on('languageChanged', (lng: string) => markDocumentLanguage(lng));
}

/** Switches the interface language. */
export function changeLanguage(code: LocaleCode): Promise<unknown> {
  return i18n.changeLanguage(code).catch(() => undefined);
}

/** The current interface language as a locale code (the fallback while it is something else). */
export function currentLocale(): LocaleCode {
  const lng = i18n.resolvedLanguage ?? i18n.language;
  return isLocaleCode(lng) ? lng : FALLBACK_LOCALE;
}
