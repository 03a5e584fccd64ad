import i18next from 'i18next';
import { describe, expect, it } from 'vitest';
import { i18nOptions, languageSwitch, stringsShown } from './instance';
import { firstLocale } from './localePreference';
import { LOCALE_CODES, type LocaleCode } from './locales';
import { TABLE_IMPORTS, createTableLoader, type TableImports } from './tables/load';
import type { StringTable } from './tables/shape';

/** Imports of the real tables that wait until released; a code in `failing` fails the first time it is released. */
function heldImports(failing: LocaleCode[] = []) {
  const failOnce = new Set(failing);
  const waiting = new Map<LocaleCode, () => void>();
  const imports = Object.fromEntries(
    LOCALE_CODES.map((code) => [
      code,
      () =>
        new Promise<StringTable>((resolve, reject) => {
          waiting.set(code, () => {
            if (failOnce.delete(code)) reject(new Error(`no table ${code}`));
            else void TABLE_IMPORTS[code]().then(resolve);
          });
        }),
    ]),
  ) as unknown as TableImports;
  const release = async (code: LocaleCode) => {
    const go = waiting.get(code);
    if (!go) throw new Error(`${code} was not asked for`);
    waiting.delete(code);
    go();
    await new Promise((r) => setTimeout(r, 10));
  };
  return { imports, release, asked: () => [...waiting.keys()] };
}

/** An instance like the interface's that starts in `lng` with no table, and its language switch. */
function start(lng: LocaleCode, failing: LocaleCode[] = []) {
  const instance = i18next.createInstance();
  void instance.init(i18nOptions(lng, {}));
  const held = heldImports(failing);
  return { instance, change: languageSwitch(instance, createTableLoader(held.imports)), ...held };
}

describe('language switch', () => {
  it('shows no text until the first table is in, then the language in full', async () => {
    const { instance, change, release } = start('en');
    expect(stringsShown(instance)).toBe(false);
    const done = change('zh');
    expect(stringsShown(instance)).toBe(false);
    await release('zh');
    await done;
    expect(stringsShown(instance)).toBe(true);
    expect(instance.language).toBe('zh');
    expect(instance.t('tabs.info')).toBe('关于');
    expect(instance.t('notation:piece.king')).toBe('帅');
  });

  it('keeps the current texts while the next language loads, and loads nothing it holds already', async () => {
    const { instance, change, release, asked } = start('en');
    void change('en');
    await release('en');
    const done = change('zh-Hant');
    expect(instance.t('tabs.info')).toBe('About');
    await release('zh-Hant');
    await done;
    expect(instance.t('tabs.info')).toBe('關於');
    await change('en'); // in memory: at once, no import
    expect(instance.t('tabs.info')).toBe('About');
    expect(asked()).toEqual([]);
  });

  it('ends in the language asked for last, whichever table comes first', async () => {
    const { instance, change, release } = start('vi');
    void change('vi');
    await release('vi');
    void change('zh');
    void change('en');
    await release('en');
    expect(instance.language).toBe('en');
    await release('zh');
    expect(instance.language).toBe('en');
    expect(instance.t('tabs.info')).toBe('About');
    // a language held already, asked for while another loads, is not undone by the one loading
    void change('zh-Hant');
    await change('zh');
    await release('zh-Hant');
    expect(instance.language).toBe('zh');
  });

  it('shows the Vietnamese texts when a table cannot be loaded, and the next switch tries again', async () => {
    const { instance, change, release } = start('en', ['en']);
    const done = change('en');
    await release('en');
    await release('vi');
    await done;
    expect(stringsShown(instance)).toBe(true);
    expect(instance.t('tabs.info')).toBe('Thông tin');
    const again = change('en');
    await release('en');
    await again;
    expect(instance.t('tabs.info')).toBe('About');
  });

  it('leaves the texts as they are when neither the table nor the Vietnamese one can be loaded', async () => {
    const { instance, change, release } = start('zh', ['en', 'vi']);
    void change('zh');
    await release('zh');
    const done = change('en');
    await release('en');
    await release('vi');
    await done;
    expect(instance.language).toBe('zh');
    expect(instance.t('tabs.info')).toBe('关于');
  });
});

describe('the first screen\'s language, from the stored choice handed over', () => {
  const envelope = (state: unknown, version: number) => JSON.stringify({ state, version });
  it.each([
    ['a chosen language', envelope({ preference: 'zh-Hant', hasChosenLocale: true, hasSeenAppIntro: true }, 2), 'zh-Hant'],
    ['a language chosen in an older layout', envelope({ preference: 'en', hasChosenLocale: true }, 1), 'en'],
    ['a legacy bare value', 'en', 'en'],
    ['"system"', envelope({ preference: 'system', hasChosenLocale: true, hasSeenAppIntro: true }, 2), 'zh'],
    ['a legacy bare "system"', 'system', 'zh'],
    ['a language this build does not know', envelope({ preference: 'fr' }, 2), 'zh'],
    ['an envelope without a state', envelope(null, 2), 'zh'],
    ['text that is not JSON', '{"state":', 'zh'],
    ['nothing stored', null, 'zh'],
    ['nothing handed over', undefined, 'zh'],
  ] as const)('%s', (_name, handed, expected) => {
    const languages = Object.getOwnPropertyDescriptor(window.navigator, 'languages');
    Object.defineProperty(window.navigator, 'languages', { configurable: true, get: () => ['zh-CN'] });
    try {
      expect(firstLocale(handed)).toBe(expected);
    } finally {
      if (languages) Object.defineProperty(window.navigator, 'languages', languages);
      else delete (window.navigator as unknown as Record<string, unknown>).languages;
    }
  });
});
