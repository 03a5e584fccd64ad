// The catalogue tab's lists: the entries of each library section and their count line.

import { bookKeysForSeries, getLibraryEntry, type LibraryEntry, type LibrarySection } from '../catalog';
import type { Translate } from '../overlays';

/** The section's entries in its order; keys without an entry are skipped. */
export const sectionEntries = (section: LibrarySection): LibraryEntry[] =>
  section.entryKeys.map(getLibraryEntry).filter((e): e is LibraryEntry => e !== undefined);

/** "1348 items · 28 chapters", "31 games · 6 chapters", "5 volumes"; single chapters are not counted. */
export function entryMeta(entry: LibraryEntry, t: Translate): string | undefined {
  if (entry.kind === 'series') {
    const volumes = bookKeysForSeries(entry.seriesKey ?? '').length;
    return volumes > 0 ? t('library.volumes', { count: volumes }) : undefined;
  }
  const parts: string[] = [];
  if (entry.totalItems) parts.push(t(entry.itemUnit === 'cuc' ? 'library.itemsCuc' : 'library.itemsBai', { count: entry.totalItems }));
  if (entry.chapterCount && entry.chapterCount > 1) parts.push(t('library.chapters', { count: entry.chapterCount }));
  return parts.length > 0 ? parts.join(' · ') : undefined;
}
