import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { gateState, type GateInputs } from './RootLayout';

// Every check loads the whole interface afresh (a new module graph): seconds on a busy two-core machine.
vi.setConfig({ testTimeout: 60_000 });

type Events = [string, Record<string, unknown> | undefined][];

/** A fresh interface (new module graph) over the current local storage, with recorded analytics. */
async function loadApp(remote: Record<string, string> | null = null) {
  vi.resetModules();
  const events: Events = [];
  const properties: [string, string][] = [];
  const client = await import('../../shell/remote/client');
  client.setServiceAdapterLoaderForTests(async () => ({
    createRemoteConfig: async () =>
      remote && { fetchAndActivate: async () => undefined, getString: (key: string) => remote[key] ?? '' },
    createAnalytics: async () => ({
      setCollectionEnabled: () => undefined,
      logEvent: (name, params) => void events.push([name, params]),
      setUserProperty: (name, value) => void properties.push([name, value]),
    }),
  }));
  const router = await import('react-router');
  const { RootLayout } = await import('./RootLayout');
  const { startI18n } = await import('./i18nBinding');
  const locale = await import('./localeBinding');
  const theme = await import('../../shell/theme/themeStore');
  startI18n();
  const mount = (path = '/') =>
    render(
      <router.MemoryRouter initialEntries={[path]}>
        <RootLayout />
        <LocationProbe />
      </router.MemoryRouter>,
    );
  function LocationProbe() {
    const location = router.useLocation();
    return <output data-testid="location">{location.pathname + location.search}</output>;
  }
  return { mount, events, properties, locale, theme };
}

const stored = (key: string) => window.localStorage.getItem(`brenquist\\${key}`);
const store = (key: string, state: object, version: number) =>
  window.localStorage.setItem(`brenquist\\${key}`, JSON.stringify({ state, version }));
const onboarded = () => store('locale-preference', { preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true }, 2);

beforeEach(() => window.localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('start-up gate', () => {
  const ready: GateInputs = { themeReady: true, localeReady: true, forceUpdate: 'ok', hasChosenLocale: true, hasSeenAppIntro: true };
  it.each([
    [{}, 'app'],
    [{ themeReady: false }, 'loading'],
    [{ localeReady: false }, 'loading'],
    [{ forceUpdate: 'checking' }, 'loading'],
    [{ forceUpdate: 'checking', hasChosenLocale: false }, 'loading'],
    [{ forceUpdate: 'required' }, 'update'],
    [{ forceUpdate: 'required', hasChosenLocale: false, hasSeenAppIntro: false }, 'update'],
    [{ themeReady: false, forceUpdate: 'required' }, 'loading'],
    [{ hasChosenLocale: false }, 'language'],
    [{ hasChosenLocale: false, hasSeenAppIntro: false }, 'language'],
    [{ hasSeenAppIntro: false }, 'intro'],
  ] as const)('%j shows %s', (change, expected) => {
    expect(gateState({ ...ready, ...change })).toBe(expected);
  });
});

describe('first run', () => {
  it('goes language → intro → tabs and stores the explicit choice', async () => {
    const { mount, events } = await loadApp();
    mount();
    expect(await screen.findByTestId('language-onboarding')).toBeTruthy();
    fireEvent.click(screen.getByTestId('language-en'));
    expect(screen.getByTestId('language-en').getAttribute('aria-checked')).toBe('true');
    fireEvent.click(screen.getByTestId('language-continue'));
    expect(await screen.findByTestId('app-intro')).toBeTruthy();
    fireEvent.click(screen.getByTestId('intro-skip'));
    expect(await screen.findByTestId('tab-home')).toBeTruthy();
    expect(await screen.findByTestId('screen-home')).toBeTruthy();
    await waitFor(() => expect(JSON.parse(stored('locale-preference')!).state).toMatchObject({
      preference: 'en',
      hasChosenLocale: true,
      hasSeenAppIntro: true,
    }));
    expect(events).toContainEqual(['preference_change', { kind: 'locale', value: 'en' }]);
    expect(events).toContainEqual(['app_intro_done', { outcome: 'skipped', last_page: 1, source: 'onboarding' }]);
    // no screen views while the first-run screens showed; the home tab is the first
    expect(events.filter(([n]) => n === 'screen_view')[0]).toEqual(['screen_view', { firebase_screen: '/', firebase_screen_class: '/' }]);
  });

  it('finishing the slides logs completed on page 4, and Skip is absent on the last slide', async () => {
    store('locale-preference', { preference: 'vi', hasChosenLocale: true, hasSeenAppIntro: false }, 2);
    const { mount, events } = await loadApp();
    mount();
    await screen.findByTestId('app-intro');
    for (let i = 0; i < 3; i++) fireEvent.click(screen.getByTestId('intro-next'));
    expect(screen.getByTestId('app-intro').getAttribute('data-slide')).toBe('3');
    expect(screen.queryByTestId('intro-skip')).toBeNull();
    fireEvent.click(screen.getByTestId('intro-next'));
    expect(await screen.findByTestId('tab-home')).toBeTruthy();
    expect(events).toContainEqual(['app_intro_done', { outcome: 'completed', last_page: 4, source: 'onboarding' }]);
  });

  it('a returning user goes straight to the tabs, and the identity follows the stored choices', async () => {
    onboarded();
    store('theme-preference', { preference: 'dark' }, 0);
    const { mount, properties } = await loadApp();
    mount();
    expect(await screen.findByTestId('tab-home')).toBeTruthy();
    expect(screen.queryByTestId('language-onboarding')).toBeNull();
    await waitFor(() =>
      expect(properties).toEqual(
        expect.arrayContaining([
          ['app_platform', 'web'],
          ['app_theme', 'dark'],
          ['app_language', 'en'],
          ['resolved_locale', 'en'],
        ]),
      ),
    );
  });

  it('leaves the loading view even when the stored theme and locale texts are broken', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    window.localStorage.setItem('brenquist\\theme-preference', '{not json');
    window.localStorage.setItem('brenquist\\locale-preference', 'zh');
    const { mount } = await loadApp();
    mount();
    expect(await screen.findByTestId('language-onboarding')).toBeTruthy();
    expect(stored('theme-preference')).toBe('{not json');
    expect(stored('locale-preference')).toBe('zh');
  });
});

describe('the first screen\'s code', () => {
  async function readBackWith(preload: () => void, when: 'before' | 'after') {
    vi.resetModules();
    const { preloadFirstScreen, startPreferenceReadBack } = await import('./RootLayout');
    if (when === 'before') preloadFirstScreen(preload);
    await startPreferenceReadBack();
    if (when === 'after') preloadFirstScreen(preload);
  }

  it.each([
    ['onboarded, asked before the read-back', true, true, 'before', 1],
    ['onboarded, asked after the read-back', true, true, 'after', 1],
    ['language not chosen', false, false, 'before', 0],
    ['intro not seen', true, false, 'before', 0],
    ['intro not seen, asked after the read-back', true, false, 'after', 0],
  ] as const)('%s: fetched %i time(s)', async (_name, chosen, seen, when, times) => {
    store('locale-preference', { preference: 'en', hasChosenLocale: chosen, hasSeenAppIntro: seen }, 2);
    const preload = vi.fn();
    await readBackWith(preload, when);
    expect(preload).toHaveBeenCalledTimes(times);
  });

  it('is not fetched for a first run with nothing stored', async () => {
    const preload = vi.fn();
    await readBackWith(preload, 'before');
    expect(preload).not.toHaveBeenCalled();
  });
});

describe('forced update', () => {
  it('shows only the update screen, whose button opens the download page in the host', async () => {
    const { installFakeHost } = await import('../../shell/testing/fakeHost');
    const host = installFakeHost({ 'locale-preference': JSON.stringify({ state: { preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true }, version: 2 }) });
    const opened: unknown[] = [];
    host.handle('plugin:app|version', () => '1.2.9');
    host.handle('plugin:opener|open_url', ({ url }) => void opened.push(url));
    try {
      const { mount } = await loadApp({ min_app_version: '1.3.0', desktop_download_url: 'https://brenquist.app/download/desktop' });
      mount('/library');
      await screen.findByTestId('force-update');
      expect(screen.getByTestId('force-update-current').textContent).toContain('1.2.9');
      expect(screen.queryByTestId('tab-home')).toBeNull();
      expect(screen.queryByTestId('screen-library')).toBeNull();
      fireEvent.click(screen.getByTestId('force-update-button'));
      await waitFor(() => expect(opened).toEqual(['https://brenquist.app/download/desktop']));
    } finally {
      host.uninstall();
    }
  });
});

describe('routes', () => {
  it.each([
    ['/book/vkr/3?mode=solve', '/book/vkr/3/solve', 'screen-solve'],
    ['/book/vkr/3', '/book/vkr/3', 'screen-study-viewer'],
    ['/dev/engine-test', '/', 'screen-home'],
    ['/dev/aso-seed', '/', 'screen-home'],
    ['/no/such/route', '/', 'screen-home'],
    ['/voded/phao-dau/2/17', '/voded/phao-dau/2/17', 'screen-voded-game'],
    ['/user-book/ub1/it2', '/user-book/ub1/it2', 'screen-user-book-item'],
    ['/explore', '/explore', 'aso.screen.explore'],
  ])('%s lands on %s', async (path, landing, testId) => {
    onboarded();
    const { mount } = await loadApp();
    mount(path);
    expect(await screen.findByTestId(testId)).toBeTruthy();
    expect(screen.getByTestId('location').textContent).toBe(landing);
  });

  it('shows route parameters as text, never as markup', async () => {
    onboarded();
    const { mount } = await loadApp();
    mount('/game-review?fen=4k4%2F9%2F9%2F9%2F9%2F9%2F9%2F9%2F9%2F4K4%20w&title=%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E');
    await screen.findByTestId('screen-game-review');
    expect(document.body.querySelector('img[src="x"]')).toBeNull();
    expect(await screen.findByText('<img src=x onerror=alert(1)>')).toBeTruthy();
  });

  it('the back button of a screen opened directly replaces it with the home tab', async () => {
    onboarded();
    const { mount } = await loadApp();
    mount('/saved-positions');
    fireEvent.click(await screen.findByTestId('stack-back'));
    expect(await screen.findByTestId('screen-home')).toBeTruthy();
    expect(screen.getByTestId('location').textContent).toBe('/');
  });

  it('moving between tabs marks the focused one', async () => {
    onboarded();
    const { mount } = await loadApp();
    mount('/');
    fireEvent.click(await screen.findByTestId('tab-history'));
    expect(await screen.findByTestId('screen-history')).toBeTruthy();
    expect(screen.getByTestId('tab-history').querySelector('[aria-selected="true"]')).not.toBeNull();
    expect(screen.getByTestId('tab-home').querySelector('[aria-selected="true"]')).toBeNull();
  });
});

describe('screen tracking', () => {
  it.each([
    ['/', '', '/'],
    ['/book/vkr/3', '', '/book/[bookKey]/[id]?bookKey=vkr&id=3'],
    ['/play', '?fen=rnbakabnr%2F9&title=My%20game&book=vkr&id=3', '/play?book=vkr&id=3'],
    ['/game-review', '?id=g1&moves=h2e2%20h9g7&tree=%7B%7D&title=x', '/game-review?id=g1'],
    ['/board-setup', '?id=p1&id=p2', '/board-setup?id=p1&id=p2'],
    ['/voded/phao-dau', '?unknown=1', '/voded/[bookSlug]?bookSlug=phao-dau'],
  ])('%s%s is logged as %s', async (path, search, expected) => {
    const { screenNameFor } = await import('./analyticsComponents');
    expect(screenNameFor(path, search)).toBe(expected);
  });

  it('home → book item → back logs three screen views', async () => {
    onboarded();
    const { mount, events } = await loadApp();
    const router = await import('react-router');
    let navigate: ((to: string | number) => void) | undefined;
    function Nav() {
      const n = router.useNavigate();
      navigate = (to) => (typeof to === 'number' ? n(to) : n(to));
      return null;
    }
    const { RootLayout } = await import('./RootLayout');
    render(
      <router.MemoryRouter initialEntries={['/']}>
        <RootLayout />
        <Nav />
      </router.MemoryRouter>,
    );
    await screen.findByTestId('screen-home');
    await act(async () => navigate!('/book/vkr/3'));
    await screen.findByTestId('screen-study-viewer');
    await act(async () => navigate!(-1));
    await screen.findByTestId('screen-home');
    await waitFor(() =>
      expect(events.filter(([n]) => n === 'screen_view').map(([, p]) => p?.firebase_screen)).toEqual([
        '/',
        '/book/[bookKey]/[id]?bookKey=vkr&id=3',
        '/',
      ]),
    );
    void mount;
  });
});

describe('theme', () => {
  it('a screen is light on its first render and dark once the stored preference is known', async () => {
    store('theme-preference', { preference: 'dark' }, 0);
    const { theme } = await loadApp();
    await theme.useThemeStore.readBack();
    const seen: string[] = [];
    function Probe() {
      seen.push(theme.useColorScheme());
      return null;
    }
    render(<Probe />);
    await waitFor(() => expect(seen.at(-1)).toBe('dark'));
    expect(seen[0]).toBe('light');
  });

  it('when the desktop host names the stored theme before the page loads, every render uses it', async () => {
    store('theme-preference', { preference: 'dark' }, 0);
    document.documentElement.dataset.bootTheme = 'dark';
    try {
      const { theme } = await loadApp();
      const seen: string[] = [];
      function Probe() {
        seen.push(theme.useColorScheme());
        return null;
      }
      render(<Probe />);
      await theme.useThemeStore.readBack();
      await new Promise((r) => setTimeout(r, 10));
      expect(seen.length).toBeGreaterThan(0);
      expect(new Set(seen)).toEqual(new Set(['dark'])); // never a light frame first
    } finally {
      delete document.documentElement.dataset.bootTheme;
    }
  });

  it('the theme control logs a change before storing it, and the whole interface turns dark', async () => {
    onboarded();
    const { mount, events } = await loadApp();
    mount('/');
    await screen.findByTestId('screen-home');
    const { ThemePreferenceControl } = await import('../../shell/theme/ThemePreferenceControl');
    render(<ThemePreferenceControl />);
    fireEvent.click(screen.getByTestId('aso.theme.dark'));
    await waitFor(() => expect(events).toContainEqual(['preference_change', { kind: 'theme', value: 'dark' }]));
    await waitFor(() => expect(stored('theme-preference')).toBe('{"state":{"preference":"dark"},"version":0}'));
    await waitFor(() => expect(document.querySelector('[data-wood-wash]')).not.toBeNull());
    const count = events.filter(([n]) => n === 'preference_change').length;
    fireEvent.click(screen.getByTestId('aso.theme.dark')); // unchanged: not logged again
    await new Promise((r) => setTimeout(r, 10));
    expect(events.filter(([n]) => n === 'preference_change').length).toBe(count);
  });
});

describe('a screen that fails to draw', () => {
  afterEach(() => {
    vi.doUnmock('../placeholders/ExploreScreen');
    vi.doUnmock('../../books/userBooks/AddBookScreen');
  });

  it.each([
    ['a tab', '../placeholders/ExploreScreen', '/explore'],
    ['a stack screen', '../../books/userBooks/AddBookScreen', '/add-book?from=home'],
  ])('in %s shows the error screen inside the frame, logs the error, and another route draws again', async (_kind, module, path) => {
    onboarded();
    vi.doMock(module, () => ({
      default: () => {
        throw new Error('drawing failed');
      },
    }));
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { mount } = await loadApp();
    mount(path);
    expect(await screen.findByTestId('route-error')).toBeTruthy();
    expect(screen.getByText('Something went wrong')).toBeTruthy();
    expect(screen.getByTestId('route-error-path').textContent).toBe(path);
    expect(screen.getByText('Reload')).toBeTruthy();
    expect(errors.mock.calls.some((call) => String(call[0]).includes(path))).toBe(true);
    if (path === '/explore') {
      expect(screen.getByTestId('tab-library')).toBeTruthy();
      fireEvent.click(screen.getByTestId('tab-library'));
    } else {
      expect(screen.getByLabelText('Back')).toBeTruthy(); // the stack header stays
      fireEvent.click(screen.getByText('Back'));
    }
    await waitFor(() => expect(screen.queryByTestId('route-error')).toBeNull());
    expect(screen.getByTestId('location').textContent).not.toBe(path);
  });
});
