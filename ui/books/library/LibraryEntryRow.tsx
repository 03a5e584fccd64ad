// A library row for a catalogue entry (a book or the series), its texts through the library overlay.

import { libraryEntryHref, type LibraryEntry } from '../catalog';
import { secondaryChineseSubtitle } from '../overlays';
import { LibraryRow, libraryRowLabel } from './LibraryRow';

export interface EntryTexts {
  locale: string;
  entryTitle: (entryKey: string, fallback: string) => string;
  entryDescription: (entryKey: string, fallback: string | null | undefined) => string | undefined;
}

export function LibraryEntryRow({ entry, texts, meta }: { entry: LibraryEntry; texts: EntryTexts; meta?: string }) {
  const title = texts.entryTitle(entry.key, entry.title);
  const titleZh = secondaryChineseSubtitle(texts.locale, entry.titleZh);
  const description = texts.entryDescription(entry.key, entry.description);
  return (
    <LibraryRow
      href={libraryEntryHref(entry)}
      accentKey={entry.accentKey}
      title={title}
      titleZh={titleZh}
      description={description}
      meta={meta}
      accessibilityLabel={libraryRowLabel([title, titleZh, description, meta])}
      testId={`library-entry-${entry.key}`}
    />
  );
}
