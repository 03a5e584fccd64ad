import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRestRemoteConfig, newInstallationId } from './firebaseAdapter';
import type { FirebaseWebConfig } from './firebaseConfig';

const config: FirebaseWebConfig = {
  apiKey: 'key-1',
  authDomain: '',
  databaseURL: '',
  projectId: 'proj',
  storageBucket: '',
  messagingSenderId: '',
  appId: '1:2:web:3',
  measurementId: '',
};
const settings = { fetchIntervalMs: 3_600_000, fetchTimeoutMs: 5_000, defaults: { min_app_version: '0.0.0', messenger_url: '' } };

function reply(body: unknown, status = 200) {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

beforeEach(() => window.localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('remote configuration over the services’ REST endpoints', () => {
  it('registers an installation, fetches the values, and reuses them within the fetch interval', async () => {
    const calls: string[] = [];
    vi.spyOn(globalThis, 'fetch').mockImplementation(async (input) => {
      const url = String(input);
      calls.push(url);
      if (url.includes('firebaseinstallations')) return reply({ fid: 'f1', authToken: { token: 'tok', expiresIn: '604800s' } });
      return reply({ entries: { min_app_version: '1.3.0', messenger_url: 'https://m.me/x', bad: 5 }, state: 'UPDATE' });
    });
    let now = 1_000_000;
    const client = createRestRemoteConfig(config, settings, () => now);
    expect(client.getString('min_app_version')).toBe('0.0.0');
    await client.fetchAndActivate();
    expect(client.getString('min_app_version')).toBe('1.3.0');
    expect(client.getString('bad')).toBe('');
    expect(calls).toEqual([
      'https://firebaseinstallations.googleapis.com/v1/projects/proj/installations',
      'https://firebaseremoteconfig.googleapis.com/v1/projects/proj/namespaces/firebase:fetch?key=key-1',
    ]);
    now += 60_000;
    await client.fetchAndActivate();
    expect(calls).toHaveLength(2);
    now += 3_600_000;
    await client.fetchAndActivate();
    expect(calls).toHaveLength(3); // the installation token is still valid
  });

  it('fails the fetch on an HTTP error and keeps the defaults', async () => {
    vi.spyOn(globalThis, 'fetch').mockImplementation(async () => reply({ error: 'denied' }, 403));
    const client = createRestRemoteConfig(config, settings);
    await expect(client.fetchAndActivate()).rejects.toThrow('HTTP 403');
    expect(client.getString('min_app_version')).toBe('0.0.0');
  });

  it('gives up when the installation and the fetch together take longer than the time-out', async () => {
    vi.useFakeTimers();
    try {
      vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) => {
        const signal = init?.signal;
        // each request alone stays under the time-out; the two together do not
        return new Promise<Response>((resolve, reject) => {
          const timer = setTimeout(() => {
            const url = String(input);
            resolve(url.includes('firebaseinstallations') ? reply({ fid: 'f1', authToken: { token: 't', expiresIn: '600s' } }) : reply({ entries: { min_app_version: '9.0.0' } }));
          }, 3_000);
          signal?.addEventListener('abort', () => {
            clearTimeout(timer);
            reject(new DOMException('aborted', 'AbortError'));
          });
        });
      });
      const client = createRestRemoteConfig(config, settings);
      const done = client.fetchAndActivate();
      const outcome = expect(done).rejects.toThrow();
      await vi.advanceTimersByTimeAsync(5_000);
      await outcome;
      expect(client.getString('min_app_version')).toBe('0.0.0');
    } finally {
      vi.useRealTimers();
    }
  });

  it('makes installation ids of 22 url-safe characters starting with c, d, e or f', () => {
    for (let i = 0; i < 50; i++) expect(newInstallationId()).toMatch(/^[c-f][A-Za-z0-9_-]{21}$/);
  });
});
