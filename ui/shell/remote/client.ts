// The remote-configuration and analytics client behind an interface of our own. Without a project
// configuration there is no client at all (no network traffic); with one, the service adapter is
// loaded on first use.

import { FIREBASE_WEB_CONFIG, isFirebaseWebConfigReady, type FirebaseWebConfig } from './firebaseConfig';
import { REMOTE_CONFIG_DEFAULTS } from './keys';

export const REMOTE_CONFIG_FETCH_INTERVAL_MS = 3_600_000;
export const REMOTE_CONFIG_FETCH_TIMEOUT_MS = 5_000;

export interface RemoteConfigClient {
  /** Fetches (when the stored configuration is older than the interval) and activates. */
  fetchAndActivate(): Promise<void>;
  /** The active value of a key as text (its default when the service has none). */
  getString(key: string): string;
}

export interface AnalyticsClient {
  setCollectionEnabled(enabled: boolean): void;
  logEvent(name: string, params?: Record<string, unknown>): void;
  setUserProperty(name: string, value: string): void;
}

export interface RemoteConfigSettings {
  fetchIntervalMs: number;
  fetchTimeoutMs: number;
  defaults: Readonly<Record<string, string>>;
}

/** What a service adapter module provides. */
export interface ServiceAdapter {
  createRemoteConfig(config: FirebaseWebConfig, settings: RemoteConfigSettings): Promise<RemoteConfigClient | null>;
  createAnalytics(config: FirebaseWebConfig): Promise<AnalyticsClient | null>;
}

type AdapterLoader = () => Promise<ServiceAdapter | null>;

const defaultLoader: AdapterLoader = async () => {
  if (!isFirebaseWebConfigReady(FIREBASE_WEB_CONFIG)) return null;
  const mod = await import('./firebaseAdapter');
  return mod.firebaseAdapter;
};

let loader: AdapterLoader = defaultLoader;
let adapterPromise: Promise<ServiceAdapter | null> | undefined;

/** The service adapter, loaded at most once per run; null without a project configuration. */
export function getServiceAdapter(): Promise<ServiceAdapter | null> {
  if (!adapterPromise) adapterPromise = loader().catch(() => null);
  return adapterPromise;
}

/** False when there is no project configuration, so no remote configuration can ever answer. */
export function hasServiceConfiguration(): boolean {
  return loader !== defaultLoader || isFirebaseWebConfigReady(FIREBASE_WEB_CONFIG);
}

/** Replaces the adapter loader and forgets every client made so far. For tests. */
export function setServiceAdapterLoaderForTests(next: AdapterLoader | null): void {
  loader = next ?? defaultLoader;
  adapterPromise = undefined;
  resetClients();
}

let remoteConfigPromise: Promise<RemoteConfigClient | null> | undefined;
let analyticsPromise: Promise<AnalyticsClient | null> | undefined;

function resetClients(): void {
  remoteConfigPromise = undefined;
  analyticsPromise = undefined;
}

/** The remote-configuration client, made at most once per run; null when there is none. */
export function getRemoteConfigClient(): Promise<RemoteConfigClient | null> {
  if (!remoteConfigPromise) {
    remoteConfigPromise = getServiceAdapter()
      .then((adapter) =>
        adapter
          ? adapter.createRemoteConfig(FIREBASE_WEB_CONFIG, {
              fetchIntervalMs: REMOTE_CONFIG_FETCH_INTERVAL_MS,
              fetchTimeoutMs: REMOTE_CONFIG_FETCH_TIMEOUT_MS,
              defaults: REMOTE_CONFIG_DEFAULTS,
            })
          : null,
      )
      .catch(() => null);
  }
  return remoteConfigPromise;
}

/** The analytics instance, made at most once per run; null when there is none. */
export function getAnalyticsClient(): Promise<AnalyticsClient | null> {
  if (!analyticsPromise) {
    analyticsPromise = getServiceAdapter()
      .then((adapter) => (adapter ? adapter.createAnalytics(FIREBASE_WEB_CONFIG) : null))
      .catch(() => null);
  }
  return analyticsPromise;
}
