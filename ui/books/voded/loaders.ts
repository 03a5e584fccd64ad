// Loading one opening game: its enciphered record from the data server, read through the study model's
// record reader. A game the server does not have (404) is null, as is an id outside its session (which
// sends no request).

import { isNotFoundError, loadEncryptedCuc, peekEncryptedCuc, vodedEncPath, type ContentVersion } from '../cdn';
import { readCuc, type Cuc } from '../study';
import { getVodedSessionIndex, peekVodedSessionIndex } from './catalog';
import { vodedHasCatalogId } from './numbering';

/** The game at `vodedEncPath`; a failure with status 404 gives null, any other failure propagates. */
export async function loadVodedCuc(slug: string, session: number, id: number, version: ContentVersion): Promise<Cuc | null> {
  try {
    return await loadEncryptedCuc(vodedEncPath(slug, session, id), version, readCuc);
  } catch (error) {
    if (isNotFoundError(error)) return null;
    throw error;
  }
}

/** A game of the catalogue; null for an unknown session, an id outside it, or a game not yet on the server. */
export async function loadVodedItem(slug: string, session: number, id: number): Promise<Cuc | null> {
  const index = await getVodedSessionIndex(slug, session);
  if (!index || !vodedHasCatalogId(index.totalItems, id)) return null;
  return loadVodedCuc(slug, session, id, index.dataVersion);
}

/** The game if already downloaded (and its session read), without any download. */
export function getCachedVodedItem(slug: string, session: number, id: number): Cuc | null {
  const index = peekVodedSessionIndex(slug, session);
  if (!index || !vodedHasCatalogId(index.totalItems, id)) return null;
  return peekEncryptedCuc<Cuc>(vodedEncPath(slug, session, id), index.dataVersion) ?? null;
}
