import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../../shell/testing/fakeHost';
import { setServiceAdapterLoaderForTests } from '../../shell/remote/client';
import { APP_DOWNLOAD_URL } from '../../shell/remote/dataOrigin';
import { compareVersions, getAppVersion, isVersionBelow } from '../../shell/remote/versions';
import {
  applyAccessConfig,
  bootstrapRemoteConfig,
  normalizeAccessConfig,
  readAccessConfig,
  useAccessConfigStore,
} from '../../shell/remote/accessConfig';
import { useForceUpdate, type ForceUpdateState } from './useForceUpdate';

let host: FakeHost | undefined;
afterEach(() => {
  host?.uninstall();
  host = undefined;
  setServiceAdapterLoaderForTests(null);
  vi.useRealTimers();
});

describe('compareVersions', () => {
  it.each([
    ['1.2.9', '1.10.0', -1],
    ['1.2', '1.2.0', 0],
    ['1.3.0-beta.2', '1.3.0', 0],
    ['1.3.0+build.7', '1.3.0', 0],
    ['2', '1.9.9', 1],
    ['1.2.9', 'v1.3', 1],
    [' 1.2.9 ', '1.2.9', 0],
    ['1.2.9.9', '1.2.9', 0],
    ['', '0.0.0', 0],
    ['10x.1', '9.9', 1],
  ] as const)('%j vs %j is %d', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
    expect(compareVersions(b, a)).toBe(-expected || 0);
  });

  it('is below only when strictly smaller', () => {
    expect(isVersionBelow('1.2.9', '1.3.0')).toBe(true);
    expect(isVersionBelow('1.3.0', '1.3.0')).toBe(false);
  });
});

describe('application version', () => {
  it('uses the host answer inside the host and the manifest otherwise', async () => {
    expect(await getAppVersion()).toBe('1.2.9');
    host = installFakeHost();
    host.handle('plugin:app|version', () => ' 2.0.1 ');
    expect(await getAppVersion()).toBe('2.0.1');
    host.handle('plugin:app|version', () => '  ');
    expect(await getAppVersion()).toBe('1.2.9');
    host.fail('plugin:app|version');
    expect(await getAppVersion()).toBe('1.2.9');
  });
});

describe('reading the access configuration', () => {
  const reader = (values: Record<string, string>) => (key: string) => values[key] ?? '';

  it.each([
    [{ min_app_version: '1.3.0' }, '1.2.9', { minimumVersion: '1.3.0', storeUrl: APP_DOWNLOAD_URL }],
    [{ min_app_version: ' 1.3.0 ', desktop_download_url: ' https://dl.example/app ' }, '1.2.9', { minimumVersion: '1.3.0', storeUrl: 'https://dl.example/app' }],
    [{ min_app_version: '1.3.0', desktop_download_url: 'javascript:alert(1)' }, '1.2.9', { storeUrl: APP_DOWNLOAD_URL }],
    [{ min_app_version: '' }, '1.2.9', null],
    [{ min_app_version: '0.0.0' }, '1.2.9', null],
    [{ min_app_version: '1.2.9' }, '1.2.9', null],
  ])('forced update for %j at %s', (values, current, expected) => {
    const config = readAccessConfig(reader(values), current);
    if (expected === null) expect(config.forceUpdate).toBeNull();
    else expect(config.forceUpdate).toMatchObject({ required: true, currentVersion: current, ...expected });
  });

  it.each([
    ['', APP_DOWNLOAD_URL, ''],
    ['  m.me/brenquist ', APP_DOWNLOAD_URL, 'm.me/brenquist'],
    ['https://m.me/brenquist', APP_DOWNLOAD_URL, 'https://m.me/brenquist'],
    ['javascript:alert(1)', APP_DOWNLOAD_URL, ''],
    ['file:///etc/passwd', APP_DOWNLOAD_URL, ''],
  ])('messenger_url %j', (messenger, share, expected) => {
    const config = readAccessConfig(reader({ messenger_url: messenger }), '1.2.9');
    expect(config.messengerUrl).toBe(expected);
    expect(config.appShareUrl).toBe(share);
  });

  it('gives the default form without a client and the failure form when fetching fails', async () => {
    expect(await bootstrapRemoteConfig()).toEqual({ forceUpdate: null, appShareUrl: APP_DOWNLOAD_URL, messengerUrl: '' });
    setServiceAdapterLoaderForTests(async () => ({
      createRemoteConfig: async () => ({
        fetchAndActivate: async () => {
          throw new Error('timeout');
        },
        getString: () => '',
      }),
      createAnalytics: async () => null,
    }));
    expect(await bootstrapRemoteConfig()).toEqual({ forceUpdate: null, appShareUrl: null, messengerUrl: null });
  });
});

describe('access-config store', () => {
  it.each([
    [undefined, { appShareUrl: APP_DOWNLOAD_URL, messengerUrl: '' }],
    [{ appShareUrl: '', messengerUrl: '  https://m.me/x  ' }, { appShareUrl: APP_DOWNLOAD_URL, messengerUrl: 'https://m.me/x' }],
    [{ appShareUrl: 'https://share.example', messengerUrl: 5 }, { appShareUrl: 'https://share.example', messengerUrl: '' }],
  ])('normalises %j', (stored, expected) => {
    expect(normalizeAccessConfig(stored)).toEqual(expected);
  });

  it('values fetched before the read-back ends are applied after it, not overwritten by the stored ones', async () => {
    host = installFakeHost({ 'access-config': JSON.stringify({ state: { appShareUrl: 'https://old.example', messengerUrl: 'https://m.me/old' }, version: 3 }) });
    useAccessConfigStore.setState({ _hasHydrated: false });
    applyAccessConfig({ forceUpdate: null, appShareUrl: APP_DOWNLOAD_URL, messengerUrl: 'https://m.me/new' });
    expect(useAccessConfigStore.getState().messengerUrl).not.toBe('https://m.me/new');
    await useAccessConfigStore.readBack();
    expect(useAccessConfigStore.getState()).toMatchObject({ appShareUrl: APP_DOWNLOAD_URL, messengerUrl: 'https://m.me/new' });
    await new Promise((r) => setTimeout(r, 0));
    expect(JSON.parse(host.kv.get('access-config')!).state).toEqual({ appShareUrl: APP_DOWNLOAD_URL, messengerUrl: 'https://m.me/new' });
  });

  it('migrates an older stored version and writes it back as version 3', async () => {
    host = installFakeHost({ 'access-config': JSON.stringify({ state: { messengerUrl: ' https://m.me/a ' }, version: 1 }) });
    await useAccessConfigStore.readBack();
    expect(useAccessConfigStore.getState()).toMatchObject({ appShareUrl: APP_DOWNLOAD_URL, messengerUrl: 'https://m.me/a', _hasHydrated: true });
    await new Promise((r) => setTimeout(r, 0));
    expect(JSON.parse(host.kv.get('access-config')!)).toEqual({
      state: { appShareUrl: APP_DOWNLOAD_URL, messengerUrl: 'https://m.me/a' },
      version: 3,
    });
  });
});

describe('useForceUpdate', () => {
  function Probe({ onState }: { onState: (s: ForceUpdateState) => void }) {
    onState(useForceUpdate());
    return null;
  }

  function scripted(answer: Promise<Record<string, string>>) {
    setServiceAdapterLoaderForTests(async () => ({
      createRemoteConfig: async () => {
        let values: Record<string, string> = {};
        return {
          fetchAndActivate: async () => {
            values = await answer;
          },
          getString: (key: string) => values[key] ?? '',
        };
      },
      createAnalytics: async () => null,
    }));
  }

  beforeEach(() => {
    useAccessConfigStore.setState({ appShareUrl: APP_DOWNLOAD_URL, messengerUrl: '', _hasHydrated: true });
  });

  it('without a service configuration is ok from the first render on, and stays so', async () => {
    const states: ForceUpdateState[] = [];
    render(<Probe onState={(s) => states.push(s)} />);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
    expect(states.map((s) => s.status)).not.toContain('checking');
    expect(states[0]).toEqual({ status: 'ok' });
    expect(new Set(states).size).toBe(1); // the check's own answer renders nothing new
  });

  it('settles as ok after 8 s when remote configuration never answers, and a late answer only updates the links', async () => {
    vi.useFakeTimers();
    let answer!: (v: Record<string, string>) => void;
    scripted(new Promise((resolve) => (answer = resolve)));
    const states: string[] = [];
    render(<Probe onState={(s) => states.push(s.status)} />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(7_999);
    });
    expect(states.at(-1)).toBe('checking');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(states.at(-1)).toBe('ok');
    await act(async () => {
      answer({ min_app_version: '9.0.0', messenger_url: 'https://m.me/late' });
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(states.at(-1)).toBe('ok');
    expect(states).not.toContain('required');
    expect(useAccessConfigStore.getState().messengerUrl).toBe('https://m.me/late');
  });

  it('reports required with the update information when the minimum is above this version', async () => {
    scripted(Promise.resolve({ min_app_version: '1.3.0', desktop_download_url: 'https://dl.example/new' }));
    let last: ForceUpdateState = { status: 'checking' };
    render(<Probe onState={(s) => (last = s)} />);
    await vi.waitFor(() => expect(last.status).toBe('required'));
    expect(last).toEqual({
      status: 'required',
      info: { required: true, currentVersion: '1.2.9', minimumVersion: '1.3.0', storeUrl: 'https://dl.example/new' },
    });
  });

  it('a failed fetch settles as ok and leaves the stored links alone', async () => {
    useAccessConfigStore.setState({ messengerUrl: 'https://m.me/kept' });
    scripted(Promise.reject(new Error('offline')));
    let last: ForceUpdateState = { status: 'checking' };
    render(<Probe onState={(s) => (last = s)} />);
    await vi.waitFor(() => expect(last.status).toBe('ok'));
    expect(useAccessConfigStore.getState().messengerUrl).toBe('https://m.me/kept');
  });

  it('fetches the links again when the application returns to the foreground', async () => {
    let values: Record<string, string> = { messenger_url: 'https://m.me/first' };
    setServiceAdapterLoaderForTests(async () => ({
      createRemoteConfig: async () => ({ fetchAndActivate: async () => undefined, getString: (k: string) => values[k] ?? '' }),
      createAnalytics: async () => null,
    }));
    let last: ForceUpdateState = { status: 'checking' };
    render(<Probe onState={(s) => (last = s)} />);
    await vi.waitFor(() => expect(last.status).toBe('ok'));
    expect(useAccessConfigStore.getState().messengerUrl).toBe('https://m.me/first');
    values = { messenger_url: 'https://m.me/second', min_app_version: '9.9.9' };
    const visibility = vi.spyOn(document, 'visibilityState', 'get');
    visibility.mockReturnValue('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    visibility.mockReturnValue('visible');
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.waitFor(() => expect(useAccessConfigStore.getState().messengerUrl).toBe('https://m.me/second'));
    expect(last.status).toBe('ok');
    visibility.mockRestore();
  });
});
