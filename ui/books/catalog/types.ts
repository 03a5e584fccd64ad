// The book catalogue's shapes: the three raw index shapes delivered as built-in data files, and the one
// normalised `BookIndex` that the rest of the interface reads.

import type { ItemUnitKey } from '../cdn/dataPaths';

export type { ItemUnitKey };
export type Version = number | string;

/** Raw shape A: the Tolvaren book. */
export interface RawVkrIndex {
  chapters: Array<{ chapter: number; title: string; subtitle?: string; cuc: number[] }>;
  cuc: Array<{ id: number; cucInChapter?: number; title: string; subtitle?: string }>;
  totalCuc: number;
  dataVersion?: Version;
  commentVersion?: Version;
  ttsVersion?: Version;
}

/** Raw shape B: one volume of the "qtb" series. */
export interface RawQtbVolume {
  volumeTitle: string;
  description?: string;
  handicap?: string;
  cuc: Array<{ id: number; title: string; cucInVolume?: number }>;
  dataVersion?: Version;
  commentVersion?: Version;
  ttsVersion?: Version;
}

/** The series file of the "qtb" volumes. */
export interface RawQtbSeries {
  description?: string;
  stats: { totalCuc: number; openingCuc: number; endgameCuc: number };
}

/** Raw shape C: every other book. */
export interface RawSatPhapBook {
  book: string;
  bookZh?: string;
  description?: string;
  totalBai: number;
  chapters: Array<{
    chapter: number;
    title: string;
    subtitle?: string;
    section?: string;
    sectionTitle?: string;
    categoryZh?: string;
    bai: number[];
  }>;
  bai?: Array<{ id: number; title: string; subtitle?: string; titleZh?: string; baiInChapter?: number }>;
  dataVersion?: Version;
  commentVersion?: Version;
  ttsVersion?: Version;
}

export interface CatalogItem {
  id: number;
  indexInGroup?: number;
  title: string;
  subtitle?: string;
  titleZh?: string;
}

export type GroupLabel =
  | { kind: 'chapter'; n: number }
  | { kind: 'volume'; n: number }
  | { kind: 'volumeRange'; start: number; end: number };

export interface BookGroup {
  key: string;
  label: GroupLabel;
  title: string;
  subtitle?: string;
  description?: string;
  section?: string;
  sectionTitle?: string;
  handicap?: string;
  itemIds: number[];
  /** Only in the series index: the volume the group comes from. */
  bookKey?: string;
}

export interface VtvNotation {
  pieces: Record<'P' | 'M' | 'X' | 'T' | 'S' | 'C' | 'Tg', string>;
  actions: Record<'.' | '/' | '-', string>;
  flags: { check: string; captureAdvisor: string };
}

export interface BookIndex {
  title: string;
  titleZh?: string;
  description?: string;
  totalItems: number;
  items: CatalogItem[];
  groups: BookGroup[];
  dataVersion?: Version;
  commentVersion?: Version;
  ttsVersion?: Version;
  notation?: VtvNotation;
}

/** Where a book game sits; also kept as the source of a played game. */
export interface ItemLocation {
  bookKey: string;
  itemId: number;
  itemTitle: string;
  bookTitle: string;
  seriesTitle: string;
  chapterTitle?: string;
}
