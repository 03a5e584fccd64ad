// Reading a text through an overlay: the overlay's text when it has a non-empty one, else the fallback
// (the Vietnamese catalogue text, or for Chinese interfaces the catalogue's own Chinese title).

import type { CatalogItem } from '../catalog/types';
import { libraryEntryDescriptionPath, libraryEntryTitlePath, librarySectionTitlePath, vodedSessionOverlayKey } from './keys';

/** A flat map from key to text; an absent key or an empty text means no translation. */
export type Overlay = Readonly<Record<string, unknown>>;

export const EMPTY_OVERLAY: Overlay = Object.freeze({});

export function catalogText(overlay: Overlay | null | undefined, key: string, fallback: string): string;
export function catalogText(overlay: Overlay | null | undefined, key: string, fallback: string | undefined): string | undefined;
export function catalogText(overlay: Overlay | null | undefined, key: string, fallback: string | undefined): string | undefined {
  const value = overlay && Object.hasOwn(overlay, key) ? overlay[key] : undefined;
  return typeof value === 'string' && value !== '' ? value : fallback;
}

export const libraryEntryTitle = (overlay: Overlay | null | undefined, entryKey: string, fallback: string): string =>
  catalogText(overlay, libraryEntryTitlePath(entryKey), fallback);

export const librarySectionTitle = (overlay: Overlay | null | undefined, sectionId: string, fallback: string): string =>
  catalogText(overlay, librarySectionTitlePath(sectionId), fallback);

/** An entry without a Vietnamese description shows none in any language. */
export function libraryEntryDescription(
  overlay: Overlay | null | undefined,
  entryKey: string,
  fallback: string | null | undefined,
): string | undefined {
  if (!fallback) return undefined;
  return catalogText(overlay, libraryEntryDescriptionPath(entryKey), fallback);
}

export const vodedSessionTitle = (overlay: Overlay | null | undefined, familySlug: string, session: number, fallback: string): string =>
  catalogText(overlay, vodedSessionOverlayKey(familySlug, session), fallback);

const isChinese = (locale: string) => locale === 'zh' || locale === 'zh-Hant';
const NUMBERED_TITLE = /^第\d+局\s+(\S[\s\S]*)$/;
const CJK = /[\u4e00-\u9fff]/;

/**
 * The title to fall back on for a catalogue game: in Chinese its Chinese title (without a leading
 * "第N局" number) when it has ideographs; otherwise its Vietnamese title, or `fallback` without one.
 */
export function catalogItemFallbackTitle(item: CatalogItem | null | undefined, locale: string, fallback: string): string {
  const zh = item?.titleZh;
  if (isChinese(locale) && zh) {
    const numbered = NUMBERED_TITLE.exec(zh);
    if (numbered) return numbered[1].trim();
    if (CJK.test(zh)) return zh.trim();
  }
  return item?.title || fallback;
}

/** The Chinese title as a second line, only when the interface is not in Chinese. */
export function secondaryChineseSubtitle(locale: string, chinese: string | null | undefined): string | undefined {
  if (isChinese(locale) || !chinese) return undefined;
  return chinese;
}
