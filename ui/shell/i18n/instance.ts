// The i18n instance: i18next with the string tables loaded so far, created when the interface loads.
//
// The module-level i18next instance is the one every screen uses (through react-i18next's
// useTranslation, which re-renders on a language change); it is initialised once, here. A language's
// table is loaded when the language is first asked for (`changeLanguage`), and the interface switches
// only once it is in, so no text is ever shown untranslated.

import i18next, { type i18n as I18n } from 'i18next';
import { useSyncExternalStore } from 'react';
import { initReactI18next } from 'react-i18next';
import { detectSystemLocale } from './detectSystemLocale';
import { FALLBACK_LOCALE, LOCALE_CODES, isLocaleCode, type LocaleCode } from './locales';
import { stringTables, type TableLoader } from './tables/load';
import type { StringTable } from './tables/shape';

export const I18N_NAMESPACES = ['ui', 'notation'] as const;
export const DEFAULT_NAMESPACE = 'ui';

type Tables = Partial<Record<LocaleCode, StringTable>>;

/** The tables `loader` holds already. */
function loadedTables(loader: TableLoader): Tables {
  const tables: Tables = {};
  for (const code of LOCALE_CODES) {
    const table = loader.loaded(code);
    if (table) tables[code] = table;
  }
  return tables;
}

/** The options every instance is created with; `lng` is the starting language, `tables` the tables it starts with. */
export function i18nOptions(lng: LocaleCode, tables: Tables = loadedTables(stringTables)) {
  return {
    resources: tables as unknown as Record<string, Record<string, object>>,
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

/**
 * A language switch for `instance`: each call loads the language's table (once) and then switches to it;
 * until then the texts stay as they are. The last call wins when several are loading. A table that cannot
 * be loaded leaves the fallback language's texts shown (as for a language without a table).
 */
export function languageSwitch(instance: I18n, loader: TableLoader): (code: LocaleCode) => Promise<unknown> {
  let latest = 0;
  const put = (code: LocaleCode, table: StringTable) => {
    for (const ns of I18N_NAMESPACES) {
      if (!instance.hasResourceBundle(code, ns)) instance.addResourceBundle(code, ns, table[ns]);
    }
  };
  return async (code) => {
    const call = ++latest;
    if (!instance.hasResourceBundle(code, DEFAULT_NAMESPACE)) {
      try {
        put(code, await loader.load(code));
      } catch {
        try {
          put(FALLBACK_LOCALE, await loader.load(FALLBACK_LOCALE));
        } catch {
          return undefined; // no table to show: the texts stay as they are, and the next call tries again
        }
      }
      if (call !== latest) return undefined;
    }
    return instance.changeLanguage(code).catch(() => undefined);
  };
}

/** Switches the interface language once its table is in. */
export const changeLanguage = languageSwitch(i18n, stringTables);

/** True while the interface shows a language whose texts are in (false before the first table has come). */
export function stringsShown(instance: I18n = i18n): boolean {
  const lng = instance.resolvedLanguage;
  return lng !== undefined && instance.hasResourceBundle(lng, DEFAULT_NAMESPACE);
}

function onLanguageChanged(notify: () => void): () => void {
  i18n.on('languageChanged', notify);
  return () => i18n.off('languageChanged', notify);
}

/** `stringsShown()`, kept current in a component. */
export function useStringsShown(): boolean {
  return useSyncExternalStore(onLanguageChanged, () => stringsShown(), () => stringsShown());
}

/** The current interface language as a locale code (the fallback while it is something else). */
export function currentLocale(): LocaleCode {
  const lng = i18n.resolvedLanguage ?? i18n.language;
  return isLocaleCode(lng) ? lng : FALLBACK_LOCALE;
}
