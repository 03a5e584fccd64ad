// The library catalogue: 28 entries (the books, with the five "qtb" volumes under one series entry) in
// five sections.

import { listHref, seriesHref } from './bookKeys';
import { rawLibraryFile } from './catalogData';

export type LibrarySectionId = 'sat-pha' | 'tan-cuoc' | 'trung-cuoc' | 'khai-cuoc' | 'co-pho';
export type AccentKey = 'vkr' | 'qtb' | 'sha' | 'qzg';

export interface LibraryEntry {
  key: string;
  kind: 'book' | 'series';
  section: LibrarySectionId;
  title: string;
  titleZh?: string;
  description?: string;
  accentKey: AccentKey;
  itemUnit: 'cuc' | 'bai';
  totalItems?: number;
  chapterCount?: number;
  seriesKey?: string;
}

export interface LibrarySection {
  id: LibrarySectionId;
  title: string;
  titleZh: string;
  entryKeys: string[];
}

export interface Library {
  version: number;
  entries: LibraryEntry[];
  sections: LibrarySection[];
}

const library = rawLibraryFile as Library;
const entriesByKey = new Map(library.entries.map((e) => [e.key, e]));

export const getLibrary = (): Library => library;
export const getLibrarySections = (): LibrarySection[] => library.sections;
export const getLibraryEntry = (key: string): LibraryEntry | undefined => entriesByKey.get(key);

export function libraryEntryHref(entry: LibraryEntry): string {
  return entry.kind === 'series' ? seriesHref(entry.seriesKey ?? '') : listHref(entry.key);
}

export const isKhaiCuocBook = (key: string): boolean => getLibraryEntry(key)?.section === 'khai-cuoc';

/** Books with spoken comments: those of the opening and middlegame sections. */
export function supportsCommentTts(key: string): boolean {
  const section = getLibraryEntry(key)?.section;
  return section === 'khai-cuoc' || section === 'trung-cuoc';
}

export interface CatalogVisit {
  itemBookKey: string;
  itemId: number;
}

/** The first row of the listed sections whose book and item match the visit. */
export function findCatalogItemLocation<S extends { key?: string; data: ReadonlyArray<{ bookKey: string; itemId: number }> }>(
  sections: ReadonlyArray<S>,
  visit: CatalogVisit | null | undefined,
): { sectionIndex: number; itemIndex: number; sectionKey: string | undefined } | null {
  if (!visit) return null;
  for (let s = 0; s < sections.length; s++) {
    const itemIndex = sections[s].data.findIndex((r) => r.bookKey === visit.itemBookKey && r.itemId === visit.itemId);
    if (itemIndex >= 0) return { sectionIndex: s, itemIndex, sectionKey: sections[s].key };
  }
  return null;
}
