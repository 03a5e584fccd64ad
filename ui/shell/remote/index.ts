// Data origin, remote configuration and analytics.
export * from './dataOrigin';
export * from './firebaseConfig';
export {
  REMOTE_CONFIG_FETCH_INTERVAL_MS,
  REMOTE_CONFIG_FETCH_TIMEOUT_MS,
  getRemoteConfigClient,
  getAnalyticsClient,
} from './client';
export type { AnalyticsClient, RemoteConfigClient, ServiceAdapter } from './client';
export * from './remoteConfig';
export * from './analytics';
export * from './links';
export * from './accessConfig';
export * from './versions';
