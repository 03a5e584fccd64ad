// The keys of the translation overlays: flat maps from a dotted key to a translated text.

export const bookTitlePath = (): string => 'book.title';
export const bookDescriptionPath = (): string => 'book.description';
export const chapterTitlePath = (groupKey: string): string => `chapter.${groupKey}.title`;
export const chapterSubtitlePath = (groupKey: string): string => `chapter.${groupKey}.subtitle`;
export const chapterHandicapPath = (groupKey: string): string => `chapter.${groupKey}.handicap`;
export const sectionTabTitlePath = (sectionCode: string): string => `section.${sectionCode}.title`;
export const itemTitlePath = (itemId: number): string => `item.${itemId}.title`;
export const itemSubtitlePath = (itemId: number): string => `item.${itemId}.subtitle`;
export const libraryEntryTitlePath = (entryKey: string): string => `entry.${entryKey}.title`;
export const libraryEntryDescriptionPath = (entryKey: string): string => `entry.${entryKey}.description`;
export const librarySectionTitlePath = (sectionId: string): string => `section.${sectionId}.title`;

/** "<family slug>:s<NN>", the session number zero-padded to 2 digits. */
export const vodedSessionOverlayKey = (familySlug: string, session: number): string =>
  `${familySlug}:s${String(session).padStart(2, '0')}`;
