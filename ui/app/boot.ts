// The page's start script, which the page runs beside the main bundle (see vite.config.ts): it starts
// fetching the string table of the language the first screen will show, so that the table is in by the
// time the interface asks for it (shell/i18n/tables/load.ts imports the same files; the page loads each
// file once). It imports its tables itself: sharing the interface's loader would split the main bundle.
import { firstLocale } from '../shell/i18n/localePreference';
import type { LocaleCode } from '../shell/i18n/locales';

const TABLES: Readonly<Record<LocaleCode, () => Promise<unknown>>> = {
  vi: () => import('../shell/i18n/tables/vi'),
  en: () => import('../shell/i18n/tables/en'),
  zh: () => import('../shell/i18n/tables/zh'),
  'zh-Hant': () => import('../shell/i18n/tables/zh-Hant'),
};

TABLES[firstLocale()]().catch(() => undefined); // the interface asks again and falls back
