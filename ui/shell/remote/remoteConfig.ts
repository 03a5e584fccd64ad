// Remote-configuration keys with their built-in defaults, and the readers of the values other parts
// of the interface need.

import { getRemoteConfigClient, setRemoteConfigDefaults, type RemoteConfigClient } from './client';
import {
  APP_DOWNLOAD_URL,
  DATA_CDN_BASE_URL,
  PIKAFISH_NNUE_DOWNLOAD_URL,
  isAcceptableDataBaseUrl,
} from './dataOrigin';

export const REMOTE_CONFIG_KEYS = {
  minAppVersion: 'min_app_version',
  iosStoreUrl: 'ios_store_url',
  androidStoreUrl: 'android_store_url',
  desktopDownloadUrl: 'desktop_download_url',
  pikafishNnueUrl: 'pikafish_nnue_url',
  dataCdnBaseUrl: 'data_cdn_base_url',
  appShareUrl: 'app_share_url',
  messengerUrl: 'messenger_url',
} as const;

export type RemoteConfigKey = (typeof REMOTE_CONFIG_KEYS)[keyof typeof REMOTE_CONFIG_KEYS];

export const REMOTE_CONFIG_DEFAULTS: Readonly<Record<RemoteConfigKey, string>> = Object.freeze({
  min_app_version: '0.0.0',
  ios_store_url: '',
  android_store_url: '',
  desktop_download_url: APP_DOWNLOAD_URL,
  pikafish_nnue_url: PIKAFISH_NNUE_DOWNLOAD_URL,
  data_cdn_base_url: DATA_CDN_BASE_URL,
  app_share_url: APP_DOWNLOAD_URL,
  messenger_url: '',
});

setRemoteConfigDefaults(REMOTE_CONFIG_DEFAULTS);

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
