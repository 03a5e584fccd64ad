// Mapping the system's preferred language to one of the interface languages.

import type { LocaleCode } from './locales';

/** Where the system's preferred language is read from (the web view's own values by default). */
export interface SystemLocaleSources {
  /** The browser's preferred languages, most preferred first. */
  languages?: readonly string[];
  /** The browser's language. */
  language?: string;
  /** The locale of the platform's date formatter. */
  dateLocale?: string;
}

interface ParsedTag {
  language: string;
  script: string;
  region: string;
}

function browserSources(): SystemLocaleSources {
  const nav = typeof navigator === 'undefined' ? undefined : navigator;
  let dateLocale: string | undefined;
  try {
    dateLocale = Intl.DateTimeFormat().resolvedOptions().locale;
  } catch {
    dateLocale = undefined;
  }
  return { languages: nav?.languages, language: nav?.language, dateLocale };
}

/** The first of the system's preferred locales: the languages list, the language, the date locale, else "en-US". */
export function systemLocaleTag(sources: SystemLocaleSources = browserSources()): string {
  const first = sources.languages?.find((tag) => typeof tag === 'string' && tag.trim() !== '');
  if (first) return first.trim();
  if (sources.language && sources.language.trim() !== '') return sources.language.trim();
  if (sources.dateLocale && sources.dateLocale.trim() !== '') return sources.dateLocale.trim();
  return 'en-US';
}

/** Splits a tag into language, script and region; POSIX forms such as "zh_TW.UTF-8" are accepted. */
function parseTag(tag: string): ParsedTag {
  const cleaned = tag.trim().replace(/[.@].*$/, '').replace(/_/g, '-');
  try {
    const locale = new Intl.Locale(cleaned);
    return {
      language: locale.language.toLowerCase(),
      script: (locale.script ?? '').toLowerCase(),
      region: (locale.region ?? '').toUpperCase(),
    };
  } catch {
    const parts = cleaned.split('-').filter((part) => part !== '');
    const language = (parts[0] ?? 'en').toLowerCase();
    let script = '';
    let region = '';
    for (const part of parts.slice(1)) {
      if (!script && /^[a-z]{4}$/i.test(part)) script = part.toLowerCase();
      else if (!region && /^([a-z]{2}|\d{3})$/i.test(part)) region = part.toUpperCase();
    }
    return { language, script, region };
  }
}

const TRADITIONAL_REGIONS = new Set(['TW', 'HK', 'MO']);

/**
 * True when one system locale entry asks for traditional Chinese: a Chinese tag with the script
 * Hant, or a Chinese tag whose region is Taiwan, Hong Kong or Macau (the region decides, so
 * "zh-Hans-HK" counts). A tag of another language never does: "en-HK" is English.
 */
export function isTraditionalChineseLocale(tag: string): boolean {
  const { language, script, region } = parseTag(tag);
  if (language !== 'zh') return false;
  if (script === 'hant' || TRADITIONAL_REGIONS.has(region)) return true;
  const lower = tag.toLowerCase().replace(/_/g, '-');
  return lower.includes('hant') || lower.includes('-tw') || lower.includes('-hk') || lower.includes('-mo');
}

/** The interface language for one locale tag. */
export function localeFromTag(tag: string): LocaleCode {
  if (isTraditionalChineseLocale(tag)) return 'zh-Hant';
  const { language } = parseTag(tag);
  if (language === 'zh') return 'zh';
  if (language === 'vi' || language === 'en') return language;
  return 'vi';
}

/** The interface language that the system's first preferred locale maps to. */
export function detectSystemLocale(sources?: SystemLocaleSources): LocaleCode {
  return localeFromTag(systemLocaleTag(sources));
}
