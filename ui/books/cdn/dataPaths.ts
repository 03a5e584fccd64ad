// Where each content file lies on the data server, relative to the data base URL (enciphered items,
// comment sets, opening games) or the speech base URL (spoken comments, interface lines), and which
// content version goes into its query string.
//
// The cases of tests/data/content-paths.json are checked against these rules here and against the data
// server's path patterns on the server side, so the two cannot drift apart.

export type ItemUnitKey = 'cuc' | 'bai';
/** A content version from the catalogue: a number or a text; null or absent means none. */
export type ContentVersion = number | string | null | undefined;

/** Version of the interface's spoken lines. */
export const UI_TTS_VERSION = 3;

/** "cuc" for the Tolvaren book and every volume of the "qtb" series, "bai" for all other books. */
export function itemUnit(bookKey: string): ItemUnitKey {
  return bookKey === 'vkr' || bookKey.startsWith('qtb:') ? 'cuc' : 'bai';
}

/** The key under which an opening family's comment set is loaded (one set for all its games). */
export const vodedCommentSetKey = (familySlug: string): string => `voded:${familySlug}`;

/** Whether a key names an opening family's comment set rather than a book. */
export const isVodedCommentSetKey = (key: string): boolean => key.startsWith('voded:');

/**
 * A book's folder: vkr → tolvaren, qtb:<v> → quat-trung-bi/quyen-<v>, sat-pha:<s> → sat-pha/<s>,
 * voded:<family> → voded/<family>, else the key.
 */
export function bookDataDir(bookKey: string): string {
  if (bookKey === 'vkr') return 'tolvaren';
  if (isVodedCommentSetKey(bookKey)) return `voded/${bookKey.slice('voded:'.length)}`;
  if (bookKey.startsWith('qtb:')) return `quat-trung-bi/quyen-${bookKey.slice('qtb:'.length)}`;
  if (bookKey.startsWith('sat-pha:')) return `sat-pha/${bookKey.slice('sat-pha:'.length)}`;
  return bookKey;
}

/** Left-pads with zeros; a longer number is never cut. */
const pad = (n: number | string, width: number) => String(n).padStart(width, '0');

/** "cuc-07", "cuc-123", "bai-005", "bai-1000": the file stem of a book's item. */
export function itemSegment(bookKey: string, itemId: number): string {
  if (itemUnit(bookKey) === 'cuc') return `cuc-${pad(itemId, itemId > 99 ? 3 : 2)}`;
  return `bai-${pad(itemId, 3)}`;
}

export function itemEncPath(bookKey: string, itemId: number): string {
  return `${bookDataDir(bookKey)}/${itemSegment(bookKey, itemId)}.enc`;
}

export function commentOverlayEncPath(bookKey: string, locale: string): string {
  return `${bookDataDir(bookKey)}/comments.${locale}.enc`;
}

export function commentTtsPath(bookKey: string, locale: string, itemId: number, hash: string): string {
  return `${bookDataDir(bookKey)}/${locale}/${itemSegment(bookKey, itemId)}/${hash}.wav`;
}

/** An interface line's clip (only "vi" exists). */
export function uiTtsPath(locale: string, hash: string): string {
  return `ui/${locale}/${hash}.wav`;
}

/** An opening-database game: voded/<family>/sNN/bai-NNN.enc. */
export function vodedEncPath(familySlug: string, session: number, gameId: number): string {
  return `voded/${familySlug}/s${pad(session, 2)}/bai-${pad(gameId, 3)}.enc`;
}

/** "<base>/<path>", with "?v=<version>" unless the version is null or absent (0 and "" are versions). */
export function versionedDataUrl(base: string, path: string, version: ContentVersion): string {
  const url = `${base}/${path}`;
  return version == null ? url : `${url}?v=${encodeURIComponent(String(version))}`;
}

/** The versions a book's index carries. */
export interface ContentVersions {
  dataVersion?: number | string;
  commentVersion?: number | string;
  ttsVersion?: number | string;
}

/** A book game's version: the index's data version. */
export const itemContentVersion = (v: ContentVersions): ContentVersion => v.dataVersion;
/** A comment set's version: the comment version, else the data version. */
export const commentContentVersion = (v: ContentVersions): ContentVersion => v.commentVersion ?? v.dataVersion;
/** A spoken comment's version: the speech version, else the comment version, else the data version. */
export const commentTtsContentVersion = (v: ContentVersions): ContentVersion =>
  v.ttsVersion ?? v.commentVersion ?? v.dataVersion;
