import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../remote/analytics', () => ({ trackPreferenceChange: vi.fn() }));

type I18nModule = typeof import('./index');

const KEY = 'brenquist\\locale-preference';
const stored = () => window.localStorage.getItem(KEY);
const envelope = (state: object, version: number) => JSON.stringify({ state, version });

let languagesDescriptor: PropertyDescriptor | undefined;
function setSystemLanguages(languages: string[]) {
  Object.defineProperty(window.navigator, 'languages', { configurable: true, get: () => languages });
}

/** A fresh start of the interface: new stores over the same local storage. */
async function boot(): Promise<I18nModule> {
  vi.resetModules();
  return import('./index');
}

beforeEach(() => {
  window.localStorage.clear();
  languagesDescriptor = Object.getOwnPropertyDescriptor(window.navigator, 'languages');
  setSystemLanguages(['fr-FR']);
});

afterEach(async () => {
  if (languagesDescriptor) Object.defineProperty(window.navigator, 'languages', languagesDescriptor);
  else delete (window.navigator as unknown as Record<string, unknown>).languages;
  const { changeLanguage } = await import('./index');
  await changeLanguage('vi');
});

describe('migrateLocalePreference', () => {
  it.each([
    [{ preference: 'en' }, 0, { preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true }],
    [{}, 0, { preference: 'system', hasChosenLocale: true, hasSeenAppIntro: true }],
    [{ preference: 'zh', hasChosenLocale: false }, 1, { preference: 'zh', hasChosenLocale: false, hasSeenAppIntro: false }],
    [{ preference: 'zh', hasChosenLocale: true }, 1, { preference: 'zh', hasChosenLocale: true, hasSeenAppIntro: true }],
    [{ hasSeenAppIntro: true }, 1, { preference: 'system', hasChosenLocale: false, hasSeenAppIntro: false }],
    [{ preference: 'vi', hasChosenLocale: true, hasSeenAppIntro: true }, 7, { preference: 'vi', hasChosenLocale: true, hasSeenAppIntro: true }],
    [{ preference: 'vi' }, 3, { preference: 'vi', hasChosenLocale: false, hasSeenAppIntro: false }],
    [null, 5, { preference: 'system', hasChosenLocale: false, hasSeenAppIntro: false }],
  ])('turns %j of version %i into %j', async (state, version, expected) => {
    const { migrateLocalePreference } = await import('./localeStore');
    expect(migrateLocalePreference(state, version)).toEqual(expected);
  });
});

describe('locale-preference store read-back', () => {
  it('starts on its defaults, not read back, with the system language shown', async () => {
    const m = await boot();
    const s = m.useLocaleStore.getState();
    expect(s).toMatchObject({ preference: 'system', hasChosenLocale: false, hasSeenAppIntro: false, _hasHydrated: false });
    expect(stored()).toBeNull();
  });

  it('reads a legacy bare "system" as version 0: both first-run flags set, rewritten in the current layout', async () => {
    window.localStorage.setItem(KEY, 'system');
    const m = await boot();
    await m.useLocaleStore.readBack();
    expect(m.useLocaleStore.getState()).toMatchObject({
      preference: 'system',
      hasChosenLocale: true,
      hasSeenAppIntro: true,
      _hasHydrated: true,
    });
    expect(JSON.parse(stored()!)).toEqual({
      state: { preference: 'system', hasChosenLocale: true, hasSeenAppIntro: true },
      version: 2,
    });
  });

  it('reads a version-0 "en" as English with both flags set and switches the interface to English', async () => {
    window.localStorage.setItem(KEY, envelope({ preference: 'en' }, 0));
    const m = await boot();
    await m.changeLanguage('vi');
    await m.useLocaleStore.readBack();
    expect(m.useLocaleStore.getState()).toMatchObject({ preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true });
    expect(m.i18n.language).toBe('en');
  });

  it('reads version 1 without a chosen language with both flags cleared', async () => {
    window.localStorage.setItem(KEY, envelope({ preference: 'zh-Hant', hasChosenLocale: false }, 1));
    const m = await boot();
    await m.useLocaleStore.readBack();
    expect(m.useLocaleStore.getState()).toMatchObject({ preference: 'zh-Hant', hasChosenLocale: false, hasSeenAppIntro: false });
    expect(m.i18n.language).toBe('zh-Hant');
  });

  it('keeps a current-version value as it is', async () => {
    window.localStorage.setItem(KEY, envelope({ preference: 'zh', hasChosenLocale: true, hasSeenAppIntro: false }, 2));
    const m = await boot();
    await m.useLocaleStore.readBack();
    expect(m.useLocaleStore.getState()).toMatchObject({ preference: 'zh', hasChosenLocale: true, hasSeenAppIntro: false });
  });

  it('resolves "system" from the system language each time it is asked', async () => {
    const m = await boot();
    expect(m.resolveLocale('system')).toBe('vi');
    setSystemLanguages(['zh-HK']);
    expect(m.resolveLocale('system')).toBe('zh-Hant');
    expect(m.resolveLocale('en')).toBe('en');
  });

  it('stores and applies a choice, onboarding and the intro flag', async () => {
    const m = await boot();
    await m.useLocaleStore.readBack();
    m.useLocaleStore.getState().completeLocaleOnboarding('en');
    expect(m.i18n.language).toBe('en');
    m.useLocaleStore.getState().setPreference('zh-Hant');
    expect(m.i18n.language).toBe('zh-Hant');
    m.useLocaleStore.getState().completeAppIntro();
    await new Promise((r) => setTimeout(r, 0));
    expect(JSON.parse(stored()!)).toEqual({
      state: { preference: 'zh-Hant', hasChosenLocale: true, hasSeenAppIntro: true },
      version: 2,
    });
  });
});

