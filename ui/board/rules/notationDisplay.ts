// Display forms of the notation: only the piece code changes with the interface locale; the prefix, file
// digits, action characters, target and flags stay as written.

import type { PieceType } from './model';
import { matchPieceCode, splitNotationPrefix, stripNotationFlags } from './notation';

export type NotationLocale = 'vi' | 'en' | 'zh' | 'zh-Hant';

export const NOTATION_PIECE_LABELS: Readonly<Record<NotationLocale, Readonly<Record<PieceType, string>>>> = {
  vi: { Tg: 'Tg', S: 'S', T: 'T', M: 'M', X: 'X', P: 'P', C: 'C' },
  en: { Tg: 'K', S: 'A', T: 'E', M: 'H', X: 'R', P: 'C', C: 'P' },
  zh: { Tg: '帅', S: '士', T: '相', M: '马', X: '车', P: '炮', C: '兵' },
  'zh-Hant': { Tg: '帥', S: '士', T: '相', M: '馬', X: '車', P: '炮', C: '兵' },
};

/** The notation locale of an interface locale: "en", "zh" and "zh-Hant" as they are, anything else "vi". */
export function notationLocaleOf(locale: string | null | undefined): NotationLocale {
  return locale === 'en' || locale === 'zh' || locale === 'zh-Hant' ? locale : 'vi';
}

export function formatNotationForLocale(text: string, locale: string): string {
  if (!text || locale === 'vi') return text;
  const labels = Object.hasOwn(NOTATION_PIECE_LABELS, locale)
    ? NOTATION_PIECE_LABELS[locale as NotationLocale]
    : NOTATION_PIECE_LABELS.vi;
  const { body, flags } = stripNotationFlags(text);
  const { prefix, rest } = splitNotationPrefix(body);
  const code = matchPieceCode(rest);
  if (!code) return text;
  // Flags were stripped from the end inwards; put them back in the order they were written.
  const suffix = [...flags]
    .reverse()
    .map((f) => (f === 'check' ? '(T)' : '(S)'))
    .join('');
  return `${prefix ?? ''}${labels[code]}${rest.slice(code.length)}${suffix}`;
}
