// Titles shown for the opening database: catalogue titles ("Bài 3", "Chương 2") in the interface language,
// and family titles from the string table.

import { peekVodedSessionIndex } from './catalog';
import type { Cuc } from '../study';
import { vodedCatalogItemTitle, vodedChapterOfId, vodedChapterTitleRaw, vodedHasCatalogId, vodedIndexInGroup } from './numbering';

type T = (key: string, params?: Record<string, unknown>) => string;

const ITEM_TITLE = /^Bài (\d+)$/;
const CHAPTER_TITLE = /^Chương (\d+)$/;

/** "Bài n" → `voded.itemTitle` {n}; any other title unchanged. */
export function vodedItemTitle(title: string, t: T): string {
  const m = ITEM_TITLE.exec(title);
  return m ? t('voded.itemTitle', { n: Number(m[1]) }) : title;
}

/** "Chương n" → `voded.chapterTitle` {n}; any other title unchanged; none gives none. */
export function vodedChapterTitle(title: string | undefined, t: T): string | undefined {
  if (title == null) return undefined;
  const m = CHAPTER_TITLE.exec(title);
  return m ? t('voded.chapterTitle', { n: Number(m[1]) }) : title;
}

/** The string `voded.books.<slug>` when the table has it, else the family's Vietnamese title. */
export function vodedOpeningTitle(slug: string, vietnameseTitle: string, t: T): string {
  const key = `voded.books.${slug}`;
  const text = t(key);
  return text && text !== key ? text : vietnameseTitle;
}

/** A game's catalogue title and the title of its session (else the family slug). */
export function vodedItemDisplay(slug: string, session: number, id: number): { itemTitle: string; bookTitle: string } {
  const index = peekVodedSessionIndex(slug, session);
  const inRange = index != null && vodedHasCatalogId(index.totalItems, id);
  return { itemTitle: vodedCatalogItemTitle(inRange ? vodedIndexInGroup(id) : id), bookTitle: index?.title ?? slug };
}

/** The title and subtitle of game `id` of a session of `total`: its place in the session, else the record's own titles. */
export function vodedGameTitles(total: number, id: number, cuc: Pick<Cuc, 'title' | 'chapterTitle'> | null, t: T): { title: string; subtitle?: string } {
  if (vodedHasCatalogId(total, id)) {
    return { title: vodedItemTitle(vodedCatalogItemTitle(vodedIndexInGroup(id)), t), subtitle: vodedChapterTitle(vodedChapterTitleRaw(vodedChapterOfId(id)), t) };
  }
  return { title: vodedItemTitle(cuc?.title || vodedCatalogItemTitle(id), t), subtitle: vodedChapterTitle(cuc?.chapterTitle || undefined, t) };
}
