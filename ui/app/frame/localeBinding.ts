// What the frame needs from the locale layer: the locale store with its first-run flags and the
// resolution of "system". The frame imports these names only from here.

export { detectSystemLocale, resolveLocale, useLocaleStore } from '../../shell/i18n';
export type { LocaleCode, LocalePreference } from '../../shell/i18n';
