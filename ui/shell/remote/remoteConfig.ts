// The readers of the remote values that other parts of the interface need (the keys and their
// built-in defaults are in keys.ts).

import { getRemoteConfigClient, type RemoteConfigClient } from './client';
import { DATA_CDN_BASE_URL, PIKAFISH_NNUE_DOWNLOAD_URL, isAcceptableDataBaseUrl } from './dataOrigin';
import { REMOTE_CONFIG_KEYS } from './keys';

export { REMOTE_CONFIG_DEFAULTS, REMOTE_CONFIG_KEYS } from './keys';
export type { RemoteConfigKey } from './keys';

export type RemoteValueReader = (key: string) => string | null | undefined;

/** The trimmed value of `key`, or `fallback` when it is empty. */
export function readRemoteUrl(read: RemoteValueReader, key: string, fallback: string): string {
  const value = (read(key) ?? '').trim();
  return value === '' ? fallback : value;
}

/** The remote-configuration client, fetched and activated; null without one. Rejects when the fetch fails. */
export async function fetchActivatedRemoteConfig(): Promise<RemoteConfigClient | null> {
  const client = await getRemoteConfigClient();
  if (!client) return null;
  await client.fetchAndActivate();
  return client;
}

/**
 * The base URL of content and speech downloads. A remote value is used only when it is an https URL
 * on an allowed host; anything else, and any failure, gives the built-in base.
 */
export async function fetchDataCdnBaseUrl(): Promise<string> {
  try {
    const client = await fetchActivatedRemoteConfig();
    if (!client) return DATA_CDN_BASE_URL;
    const value = readRemoteUrl((k) => client.getString(k), REMOTE_CONFIG_KEYS.dataCdnBaseUrl, DATA_CDN_BASE_URL);
    return isAcceptableDataBaseUrl(value) ? value : DATA_CDN_BASE_URL;
  } catch {
    return DATA_CDN_BASE_URL;
  }
}

/** The remote network-file URL (no desktop caller; the desktop build downloads a fixed file). */
export async function fetchPikafishNnueUrl(): Promise<string> {
  try {
    const client = await fetchActivatedRemoteConfig();
    if (!client) return PIKAFISH_NNUE_DOWNLOAD_URL;
    return readRemoteUrl((k) => client.getString(k), REMOTE_CONFIG_KEYS.pikafishNnueUrl, PIKAFISH_NNUE_DOWNLOAD_URL);
  } catch {
    return PIKAFISH_NNUE_DOWNLOAD_URL;
  }
}
