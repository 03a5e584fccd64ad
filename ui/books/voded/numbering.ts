// Numbering of the opening database: games 1 … total within a session, chapters of twelve games.

export const VODED_ITEMS_PER_CHAPTER = 12;

const isPositiveInt = (n: unknown): n is number => Number.isInteger(n) && (n as number) > 0;

/** True when `total` and `id` are integers and 1 ≤ id ≤ total. */
export const vodedHasCatalogId = (total: number, id: number): boolean =>
  Number.isInteger(total) && Number.isInteger(id) && id >= 1 && id <= total;

/** Chapters of a session of `total` games (0 for a total that is not a positive integer). */
export const vodedChapterCount = (total: number): number => (isPositiveInt(total) ? Math.ceil(total / VODED_ITEMS_PER_CHAPTER) : 0);

/** The chapter holding game `id` (0 for an id that is not a positive integer). */
export const vodedChapterOfId = (id: number): number => (isPositiveInt(id) ? Math.ceil(id / VODED_ITEMS_PER_CHAPTER) : 0);

/** The index of game `id` within its chapter, 1 … 12 (the input unchanged when it is not a positive integer). */
export const vodedIndexInGroup = (id: number): number => (isPositiveInt(id) ? ((id - 1) % VODED_ITEMS_PER_CHAPTER) + 1 : id);

const range = (from: number, to: number): number[] => Array.from({ length: Math.max(0, to - from + 1) }, (_, i) => from + i);

/** 1 … total; empty for a total that is not a positive integer. */
export const vodedSessionItemIds = (total: number): number[] => (isPositiveInt(total) ? range(1, total) : []);

/** The ids of chapter `chapter`; empty when it is not a positive integer or starts after `total`. */
export function vodedChapterItemIds(chapter: number, total: number): number[] {
  if (!isPositiveInt(chapter) || !isPositiveInt(total)) return [];
  const first = (chapter - 1) * VODED_ITEMS_PER_CHAPTER + 1;
  if (first > total) return [];
  return range(first, Math.min(chapter * VODED_ITEMS_PER_CHAPTER, total));
}

/** "chuong-07". */
export const vodedChapterKey = (chapter: number): string => `chuong-${String(chapter).padStart(2, '0')}`;
/** "Chương 7". */
export const vodedChapterTitleRaw = (chapter: number): string => `Chương ${chapter}`;
/** "Bài 3": the catalogue title of the game with index 3 in its chapter. */
export const vodedCatalogItemTitle = (index: number): string => `Bài ${index}`;

export interface VodedGroup {
  key: string;
  label: { kind: 'chapter'; n: number };
  title: string;
  itemIds: number[];
}

/** One entry per chapter of a session of `total` games. */
export const vodedSessionGroups = (total: number): VodedGroup[] =>
  range(1, vodedChapterCount(total)).map((n) => ({
    key: vodedChapterKey(n),
    label: { kind: 'chapter', n },
    title: vodedChapterTitleRaw(n),
    itemIds: vodedChapterItemIds(n, total),
  }));

/** The neighbours of `id` in 1 … total, across chapters; null at the ends and for an id outside. */
export function vodedAdjacentIds(total: number, id: number): { prevId: number | null; nextId: number | null } {
  if (!vodedHasCatalogId(total, id)) return { prevId: null, nextId: null };
  return { prevId: id > 1 ? id - 1 : null, nextId: id < total ? id + 1 : null };
}
