// The shared values of remote configuration: the forced update, the share link and the support link.

import { createPersistedStore } from '../persistence';
import { APP_DOWNLOAD_URL } from './dataOrigin';
import { REMOTE_CONFIG_KEYS, fetchActivatedRemoteConfig, readRemoteUrl, type RemoteValueReader } from './remoteConfig';
import { openableUrl } from '../bridge/openExternalUrl';
import { getAppVersion, isVersionBelow } from './versions';

export interface ForceUpdateInfo {
  required: true;
  currentVersion: string;
  minimumVersion: string;
  storeUrl: string;
}

export interface AccessConfig {
  forceUpdate: ForceUpdateInfo | null;
  appShareUrl: string | null;
  messengerUrl: string | null;
}

export function defaultAccessConfig(): AccessConfig {
  return { forceUpdate: null, appShareUrl: APP_DOWNLOAD_URL, messengerUrl: '' };
}

export function fetchFailedAccessConfig(): AccessConfig {
  return { forceUpdate: null, appShareUrl: null, messengerUrl: null };
}

/** A remote URL that may be opened: http(s), mailto or tel; anything else gives `fallback`. */
function openableOr(url: string, fallback: string): string {
  return openableUrl(url) ?? fallback;
}

/** The update button's target: the trimmed `desktop_download_url`, or the download page. */
export function readDesktopDownloadUrl(read: RemoteValueReader): string {
  return openableOr(readRemoteUrl(read, REMOTE_CONFIG_KEYS.desktopDownloadUrl, APP_DOWNLOAD_URL), APP_DOWNLOAD_URL);
}

export function readForceUpdateInfo(minimum: string, currentVersion: string, storeUrl: string): ForceUpdateInfo | null {
  const min = minimum.trim();
  if (min === '' || !isVersionBelow(currentVersion, min)) return null;
  return { required: true, currentVersion, minimumVersion: min, storeUrl };
}

/** The support link: no scheme (a bare host and page) or an openable one; anything else is dropped. */
function readMessengerUrl(read: RemoteValueReader): string {
  const value = (read(REMOTE_CONFIG_KEYS.messengerUrl) ?? '').trim();
  if (value === '') return '';
  const hasScheme = /^[a-z][a-z0-9+.-]*:/i.test(value);
  return !hasScheme || openableUrl(value) !== null ? value : '';
}

export function readAccessConfig(read: RemoteValueReader, currentVersion: string): AccessConfig {
  return {
    forceUpdate: readForceUpdateInfo(read(REMOTE_CONFIG_KEYS.minAppVersion) ?? '', currentVersion, readDesktopDownloadUrl(read)),
    appShareUrl: openableOr(readRemoteUrl(read, REMOTE_CONFIG_KEYS.appShareUrl, APP_DOWNLOAD_URL), APP_DOWNLOAD_URL),
    messengerUrl: readMessengerUrl(read),
  };
}

/** Reads the shared remote values; never fails. */
export async function bootstrapRemoteConfig(): Promise<AccessConfig> {
  try {
    const client = await fetchActivatedRemoteConfig();
    if (!client) return defaultAccessConfig();
    return readAccessConfig((key) => client.getString(key), await getAppVersion());
  } catch {
    return fetchFailedAccessConfig();
  }
}

export async function fetchForceUpdateInfo(): Promise<ForceUpdateInfo | null> {
  return (await bootstrapRemoteConfig()).forceUpdate;
}

// ---- the access-config store ----

interface AccessConfigState {
  appShareUrl: string;
  messengerUrl: string;
  setAppShareUrl: (url: string) => void;
  setMessengerUrl: (url: string) => void;
}

type StoredAccessConfig = { appShareUrl: string; messengerUrl: string };

export function normalizeAccessConfig(stored: unknown): StoredAccessConfig {
  const s = (typeof stored === 'object' && stored !== null ? stored : {}) as Record<string, unknown>;
  return {
    appShareUrl: typeof s.appShareUrl === 'string' && s.appShareUrl.trim() !== '' ? s.appShareUrl : APP_DOWNLOAD_URL,
    messengerUrl: typeof s.messengerUrl === 'string' ? s.messengerUrl.trim() : '',
  };
}

export const useAccessConfigStore = createPersistedStore<AccessConfigState, StoredAccessConfig>(
  {
    name: 'access-config',
    version: 3,
    partialize: (s) => ({ appShareUrl: s.appShareUrl, messengerUrl: s.messengerUrl }),
    migrate: (stored) => normalizeAccessConfig(stored),
    merge: (stored, current) => ({ ...current, ...normalizeAccessConfig(stored) }),
  },
  (set) => ({
    appShareUrl: APP_DOWNLOAD_URL,
    messengerUrl: '',
    setAppShareUrl: (appShareUrl) => set({ appShareUrl }),
    setMessengerUrl: (messengerUrl) => set({ messengerUrl }),
  }),
);

/**
 * Applies the shared values that are not null to the store. Before the store has been read back the
 * values wait for it: applied earlier, they would be replaced by the older stored ones.
 */
export function applyAccessConfig(config: AccessConfig): void {
  const apply = () => {
    const store = useAccessConfigStore.getState();
    if (config.appShareUrl !== null) store.setAppShareUrl(config.appShareUrl);
    if (config.messengerUrl !== null) store.setMessengerUrl(config.messengerUrl);
  };
  if (useAccessConfigStore.getState()._hasHydrated) {
    apply();
    return;
  }
  const unsubscribe = useAccessConfigStore.subscribe((state) => {
    if (!state._hasHydrated) return;
    unsubscribe();
    apply();
  });
}
