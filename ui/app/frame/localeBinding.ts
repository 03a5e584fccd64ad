// What the frame needs from the locale layer: the locale store with its first-run flags, the resolution
// of "system", the language switch and whether the language's texts are in. The frame imports these
// names only from here.

export { changeLanguage, detectSystemLocale, resolveLocale, useLocaleStore, useStringsShown } from '../../shell/i18n';
export type { LocaleCode, LocalePreference } from '../../shell/i18n';
