import { afterEach, describe, expect, it, vi } from 'vitest';
import { setServiceAdapterLoaderForTests, type AnalyticsClient, type RemoteConfigClient } from './client';
import { DATA_CDN_BASE_URL, DATA_GATEWAY_ORIGIN, TTS_CDN_BASE_URL, isAcceptableDataBaseUrl, ttsCdnBaseUrl } from './dataOrigin';
import { isFirebaseWebConfigReady, FIREBASE_WEB_CONFIG } from './firebaseConfig';
import { fetchDataCdnBaseUrl, REMOTE_CONFIG_DEFAULTS } from './remoteConfig';
import * as analytics from './analytics';

function fakeServices(values: Record<string, string>, opts: { fetchFails?: boolean } = {}) {
  const events: [string, Record<string, unknown> | undefined][] = [];
  const properties: [string, string][] = [];
  const remote: RemoteConfigClient = {
    fetchAndActivate: vi.fn(async () => {
      if (opts.fetchFails) throw new Error('offline');
    }),
    getString: (key) => values[key] ?? REMOTE_CONFIG_DEFAULTS[key as keyof typeof REMOTE_CONFIG_DEFAULTS] ?? '',
  };
  const client: AnalyticsClient = {
    setCollectionEnabled: () => undefined,
    logEvent: (name, params) => void events.push([name, params]),
    setUserProperty: (name, value) => void properties.push([name, value]),
  };
  setServiceAdapterLoaderForTests(async () => ({
    createRemoteConfig: async () => remote,
    createAnalytics: async () => client,
  }));
  return { events, properties, remote };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  setServiceAdapterLoaderForTests(null);
  vi.restoreAllMocks();
});

describe('data origin', () => {
  it('derives the data and speech bases from the origin', () => {
    expect(DATA_CDN_BASE_URL).toBe(`${DATA_GATEWAY_ORIGIN}/data`);
    expect(TTS_CDN_BASE_URL).toBe(`${DATA_GATEWAY_ORIGIN}/tts`);
  });

  it.each([
    ['https://cdn.example.net/data/', 'https://cdn.example.net/tts'],
    ['https://cdn.example.net/data', 'https://cdn.example.net/tts'],
    ['https://cdn.example.net/v2/data', 'https://cdn.example.net/v2/tts'],
    ['https://cdn.example.net/data//', null],
    ['https://cdn.example.net/content', null],
    ['https://cdn.example.net/metadata', null],
  ])('ttsCdnBaseUrl(%s)', (base, expected) => {
    expect(ttsCdnBaseUrl(base)).toBe(expected ?? TTS_CDN_BASE_URL);
  });

  it.each([
    [`${DATA_GATEWAY_ORIGIN}/data`, true],
    ['http://localhost:8443/data', false],
    ['https://evil.example/data', false],
    ['https://user:pw@localhost/data', false],
    ['not a url', false],
  ])('accepts %s as a data base: %s', (url, expected) => {
    expect(isAcceptableDataBaseUrl(url)).toBe(expected);
  });
});

describe('remote configuration', () => {
  it('without a project configuration: no client, defaults, and no network traffic', async () => {
    expect(isFirebaseWebConfigReady(FIREBASE_WEB_CONFIG)).toBe(false);
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    expect(await fetchDataCdnBaseUrl()).toBe(DATA_CDN_BASE_URL);
    analytics.initAnalytics();
    analytics.trackViewCatalog('vkr');
    await settle();
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it('tells a configured project by its app id', () => {
    expect(isFirebaseWebConfigReady({ ...FIREBASE_WEB_CONFIG, appId: ' ' })).toBe(false);
    expect(isFirebaseWebConfigReady({ ...FIREBASE_WEB_CONFIG, appId: '1:2:web:3' })).toBe(true);
  });

  it.each([
    [`  ${DATA_GATEWAY_ORIGIN}/v2/data  `, `${DATA_GATEWAY_ORIGIN}/v2/data`],
    ['', DATA_CDN_BASE_URL],
    ['http://localhost:8443/data', DATA_CDN_BASE_URL],
    ['https://attacker.example/data', DATA_CDN_BASE_URL],
    ['javascript:alert(1)', DATA_CDN_BASE_URL],
  ])('data_cdn_base_url %j gives %s', async (value, expected) => {
    fakeServices({ data_cdn_base_url: value });
    expect(await fetchDataCdnBaseUrl()).toBe(expected);
  });

  it('a failed fetch gives the built-in base', async () => {
    fakeServices({ data_cdn_base_url: `${DATA_GATEWAY_ORIGIN}/v2/data` }, { fetchFails: true });
    expect(await fetchDataCdnBaseUrl()).toBe(DATA_CDN_BASE_URL);
  });
});

describe('analytics events', () => {
  it.each([
    ['qtb:2:15', { book_key: 'qtb:2', item_id: 15 }],
    ['vkr:3', { book_key: 'vkr', item_id: 3 }],
    [':5', null],
    ['vkr:x', null],
    ['vkr', null],
    ['vkr:', null],
    ['vkr:Infinity', null],
  ])('parseProgressKey(%s)', (key, expected) => {
    expect(analytics.parseProgressKey(key)).toEqual(expected);
  });

  it('builds the parameters of each event', async () => {
    const { events, properties } = fakeServices({});
    analytics.trackBookmarkToggle('vkr:x', 'add'); // not logged: the key does not parse
    analytics.trackBookmarkToggle('vkr:7', 'remove');
    analytics.trackSolveComplete(':5', 2, 1);
    analytics.trackSolveComplete('qtb:2:15', 0, 0);
    analytics.trackPlayStart({ source: 'book', depth: 8, humanSide: 'red', bookKey: 'vkr', itemId: 3 });
    analytics.trackPlayEnd({ outcome: 'draw', moveCount: 40, depth: 8, rated: false });
    analytics.trackAppIntroDone('skipped', 1, 'onboarding');
    analytics.trackPreferenceChange('theme', 'dark');
    analytics.trackSolveTourDone();
    analytics.logScreenView('/');
    await settle();
    expect(events).toEqual([
      ['bookmark_toggle', { book_key: 'vkr', item_id: 7, action: 'remove' }],
      ['solve_complete', { mistakes: 2, hints_used: 1 }],
      ['solve_complete', { book_key: 'qtb:2', item_id: 15, mistakes: 0, hints_used: 0 }],
      ['play_start', { source: 'book', depth: 8, human_side: 'red', book_key: 'vkr', item_id: 3 }],
      ['play_end', { outcome: 'draw', move_count: 40, depth: 8, rated: false }],
      ['app_intro_done', { outcome: 'skipped', last_page: 1, source: 'onboarding' }],
      ['preference_change', { kind: 'theme', value: 'dark' }],
      ['solve_tour_done', undefined],
      ['screen_view', { firebase_screen: '/', firebase_screen_class: '/' }],
    ]);
    expect(properties).toEqual([['app_theme', 'dark']]);
  });

  it('never lets an analytics failure reach the caller', async () => {
    setServiceAdapterLoaderForTests(async () => ({
      createRemoteConfig: async () => null,
      createAnalytics: async () => ({
        setCollectionEnabled: () => {
          throw new Error('blocked');
        },
        logEvent: () => {
          throw new Error('blocked');
        },
        setUserProperty: () => undefined,
      }),
    }));
    expect(() => analytics.trackShareApp('home_header', 'copied')).not.toThrow();
    expect(() => analytics.initAnalytics()).not.toThrow();
    await settle();
  });
});
