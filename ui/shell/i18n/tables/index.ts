// The four string tables, keyed by locale code.
import type { LocaleCode } from '../locales';
import { en } from './en';
import type { StringTable } from './shape';
import { vi } from './vi';
import { zh } from './zh';
import { zhHant } from './zh-Hant';

export type { StringTable } from './shape';

export const STRING_TABLES: Readonly<Record<LocaleCode, StringTable>> = Object.freeze({
  vi,
  en,
  zh,
  'zh-Hant': zhHant,
});
