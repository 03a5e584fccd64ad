// Strings and locales: the i18n instance with the four string tables, the system-locale mapping,
// the persisted language choice and the language control.
//
// Importing this module initialises the shared i18next instance in the system's language; the locale
// store switches it to the stored choice once it has been read back. Screens translate with
// react-i18next's `useTranslation()` (namespace "ui" by default; "notation:piece.king" for the other).

export { LOCALE_CODES, FALLBACK_LOCALE, isLocaleCode, isLocalePreference } from './locales';
export type { LocaleCode, LocalePreference } from './locales';
export {
  detectSystemLocale,
  isTraditionalChineseLocale,
  localeFromTag,
  systemLocaleTag,
} from './detectSystemLocale';
export type { SystemLocaleSources } from './detectSystemLocale';
export { i18n, initI18n, i18nOptions, changeLanguage, currentLocale, I18N_NAMESPACES, DEFAULT_NAMESPACE } from './instance';
export {
  useLocaleStore,
  useLocalePreference,
  resolveLocale,
  migrateLocalePreference,
  LOCALE_STORE_KEY,
  LOCALE_STORE_VERSION,
} from './localeStore';
export type { LocaleState, PersistedLocaleState } from './localeStore';
export { LocalePreferenceControl } from './LocalePreferenceControl';
export { STRING_TABLES } from './tables';
export type { StringTable } from './tables';
export { useTranslation, Trans } from 'react-i18next';
