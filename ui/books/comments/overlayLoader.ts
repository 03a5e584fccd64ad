// A book's comment set in one language (source text → translation), downloaded enciphered once per run
// and kept among the most recently used sets.

import { LruMap } from '../../shell/memory/lruMap';
import { getBookIndex } from '../catalog';
import { commentContentVersion, commentOverlayEncPath, decryptDataJson, fetchEncryptedBytes, isNotFoundError, isVodedCommentSetKey } from '../cdn';
import type { CommentOverlay } from './prose';

export interface CommentOverlayLoad {
  found: boolean;
  overlay: CommentOverlay;
}

const EMPTY: CommentOverlay = Object.freeze({});
/** Sets kept: a few books in each language. */
export const COMMENT_SETS_KEPT = 12;
const loaded = new LruMap<string, CommentOverlayLoad>(COMMENT_SETS_KEPT);
const inFlight = new Map<string, Promise<CommentOverlayLoad>>();

function asOverlay(value: unknown): CommentOverlay {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as CommentOverlay) : EMPTY;
}

/**
 * The comment set of (bookKey, locale). Chinese needs none. A found set and a not-found answer are kept
 * for the run; any other failure gives an empty set now and is tried again on the next call.
 */
export function loadCommentOverlay(bookKey: string, locale: string): Promise<CommentOverlayLoad> {
  if (locale === 'zh') return Promise.resolve({ found: true, overlay: EMPTY });
  const key = `${bookKey}:${locale}`;
  const done = loaded.get(key);
  if (done) return Promise.resolve(done);
  const pending = inFlight.get(key);
  if (pending) return pending;
  const load = (async (): Promise<CommentOverlayLoad> => {
    try {
      // an opening family's set has no catalogue version: it is requested unversioned and revalidated
      const version = isVodedCommentSetKey(bookKey) ? null : commentContentVersion(getBookIndex(bookKey));
      const bytes = await fetchEncryptedBytes(commentOverlayEncPath(bookKey, locale), version);
      const result = { found: true, overlay: asOverlay(JSON.parse(decryptDataJson(bytes))) };
      loaded.set(key, result);
      return result;
    } catch (error) {
      const result = { found: false, overlay: EMPTY };
      if (isNotFoundError(error)) loaded.set(key, result);
      return result;
    } finally {
      inFlight.delete(key);
    }
  })();
  inFlight.set(key, load);
  return load;
}

/** Forgets every loaded set and every load in flight. */
export function clearCommentOverlayCache(): void {
  loaded.clear();
  inFlight.clear();
}

/** The set already loaded for (bookKey, locale), without loading. */
export function peekCommentOverlay(bookKey: string, locale: string): CommentOverlay | undefined {
  return locale === 'zh' ? EMPTY : loaded.peek(`${bookKey}:${locale}`)?.overlay;
}
