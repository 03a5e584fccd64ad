// Service adapter for Firebase, loaded only when a project configuration is supplied at build time.
// It speaks the services' public REST endpoints with the web view's fetch, so no client library and
// no remote script is loaded:
// - remote configuration: an installation (id + auth token) from the installations service, then
//   the remote-configuration fetch; the last fetched values are kept in local storage and reused
//   for the fetch interval;
// - analytics: the event-collection endpoint needs a script of the service's own, which the page's
//   content-security policy refuses; this adapter therefore reports analytics as unsupported.

import { storageGetString, storageSetString } from '../persistence';
import type { RemoteConfigClient, RemoteConfigSettings, ServiceAdapter } from './client';
import type { FirebaseWebConfig } from './firebaseConfig';

const SDK_VERSION = 'w:brenquist-1';
const INSTALLATION_ENTRY = 'remote-config-installation';
const FETCHED_ENTRY = 'remote-config-fetched';

interface Installation {
  fid: string;
  token: string;
  expiresAt: number;
}

interface FetchedConfig {
  at: number;
  entries: Record<string, string>;
}

function readJson<T>(key: string): T | null {
  const text = storageGetString(key);
  if (!text) return null;
  try {
    return JSON.parse(text) as T;
  } catch {
    return null;
  }
}

function writeJson(key: string, value: unknown): void {
  try {
    storageSetString(key, JSON.stringify(value));
  } catch {
    // kept for this run only
  }
}

/** A fresh installation id: 17 random bytes, the first with its top four bits 0111, base64url, 22 characters. */
export function newInstallationId(): string {
  const bytes = new Uint8Array(17);
  crypto.getRandomValues(bytes);
  bytes[0] = 0b0111_0000 | (bytes[0] & 0x0f);
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '').slice(0, 22);
}

async function postJson(url: string, body: unknown, headers: Record<string, string>, signal: AbortSignal): Promise<unknown> {
  const response = await fetch(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...headers },
    body: JSON.stringify(body),
    signal,
    credentials: 'omit',
  });
  if (!response.ok) throw new Error(`remote configuration request failed: HTTP ${response.status}`);
  return await response.json();
}

async function installation(config: FirebaseWebConfig, signal: AbortSignal, now: () => number): Promise<Installation> {
  const known = readJson<Installation>(INSTALLATION_ENTRY);
  if (known && known.token && known.expiresAt > now() + 60_000) return known;
  const fid = known?.fid ?? newInstallationId();
  const reply = (await postJson(
    `https://firebaseinstallations.googleapis.com/v1/projects/${encodeURIComponent(config.projectId)}/installations`,
    { fid, authVersion: 'FIS_v2', appId: config.appId, sdkVersion: SDK_VERSION },
    { 'x-goog-api-key': config.apiKey },
    signal,
  )) as { fid?: string; authToken?: { token?: string; expiresIn?: string } };
  const token = reply.authToken?.token;
  if (!token) throw new Error('remote configuration: no installation token');
  const seconds = Number.parseInt(reply.authToken?.expiresIn ?? '0', 10) || 0;
  const result = { fid: reply.fid ?? fid, token, expiresAt: now() + seconds * 1000 };
  writeJson(INSTALLATION_ENTRY, result);
  return result;
}

export function createRestRemoteConfig(
  config: FirebaseWebConfig,
  settings: RemoteConfigSettings,
  now: () => number = Date.now,
): RemoteConfigClient {
  let active: Record<string, string> = readJson<FetchedConfig>(FETCHED_ENTRY)?.entries ?? {};
  return {
    async fetchAndActivate() {
      const stored = readJson<FetchedConfig>(FETCHED_ENTRY);
      if (stored && now() - stored.at < settings.fetchIntervalMs) {
        active = stored.entries;
        return;
      }
      // One time-out for the whole fetch, the installation request included.
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), settings.fetchTimeoutMs);
      let reply: { entries?: Record<string, unknown>; state?: string };
      try {
        const inst = await installation(config, abort.signal, now);
        reply = (await postJson(
          `https://firebaseremoteconfig.googleapis.com/v1/projects/${encodeURIComponent(config.projectId)}/namespaces/firebase:fetch?key=${encodeURIComponent(config.apiKey)}`,
          {
            sdk_version: SDK_VERSION,
            app_instance_id: inst.fid,
            app_instance_id_token: inst.token,
            app_id: config.appId,
            language_code: typeof navigator !== 'undefined' ? navigator.language : 'en-US',
          },
          {},
          abort.signal,
        )) as { entries?: Record<string, unknown>; state?: string };
      } finally {
        clearTimeout(timer);
      }
      const entries: Record<string, string> = {};
      for (const [key, value] of Object.entries(reply.entries ?? {})) {
        if (typeof value === 'string') entries[key] = value;
      }
      active = entries;
      writeJson(FETCHED_ENTRY, { at: now(), entries } satisfies FetchedConfig);
    },
    getString(key) {
      return active[key] ?? settings.defaults[key] ?? '';
    },
  };
}

export const firebaseAdapter: ServiceAdapter = {
  async createRemoteConfig(config, settings) {
    if (typeof fetch !== 'function' || !config.projectId || !config.apiKey) return null;
    return createRestRemoteConfig(config, settings);
  },
  async createAnalytics() {
    return null;
  },
};
