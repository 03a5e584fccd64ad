// Remote-configuration keys with their built-in defaults (the values used while the service has none).

import { APP_DOWNLOAD_URL, DATA_CDN_BASE_URL, PIKAFISH_NNUE_DOWNLOAD_URL } from './dataOrigin';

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
