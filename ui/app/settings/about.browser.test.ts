// @vitest-environment node
// Browser check of the About screen in Chromium: switching the language re-renders the screen in place
// (no reload), the legal links follow the language, and one screenshot per language is written for a
// person to look at (to BRENQUIST_SCREENSHOT_DIR, else a folder in the system's temporary folder).

import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { screenshotDir, previewPage } from '../../e2e/shell/preview';

const shotDir = screenshotDir('brenquist-about-screens');
// a fresh context for every run, with a French system
const preview = previewPage('app/settings/preview/about.html', { viewport: { width: 900, height: 1500 }, locale: 'fr-FR' });
let page: Page;

beforeAll(async () => {
  page = await preview.context.newPage();
});

const heading = () => page.locator('h1').innerText();
const groupLabels = () => page.locator('h2').allInnerTexts();

const expected = {
  vi: { title: 'Thông tin', groups: ['Giao diện', 'Bàn cờ & quân cờ', 'Âm thanh & rung', 'Ngôn ngữ', 'Pháp lý'], legal: '/privacy-policy' },
  en: { title: 'About', groups: ['Appearance', 'Board & pieces', 'Sound & haptics', 'Language', 'Legal'], legal: '/en/privacy-policy' },
  zh: { title: '关于', groups: ['外观', '棋盘与棋子', '声音与振动', '语言', '法律信息'], legal: '/en/privacy-policy' },
  'zh-Hant': { title: '關於', groups: ['外觀', '棋盤與棋子', '音效與震動', '語言', '法律資訊'], legal: '/en/privacy-policy' },
} as const;

describe('About screen in the browser', () => {
  it('starts in the system language and switches language in place, one screenshot per language', async () => {
    await page.goto(`${preview.url}?messenger=${encodeURIComponent('https://m.me/brenquist')}`);
    await page.waitForSelector('body[data-ready="true"] [data-testid="aso.screen.explore"] h1');
    await page.waitForSelector('text=Liên hệ hỗ trợ');
    // a French system shows Vietnamese, the base language
    expect(await heading()).toBe('Thông tin');
    const loadedAt = await page.evaluate(() => window.__aboutPreview?.loadedAt);
    expect(loadedAt).toBeGreaterThan(0);

    // the language segments carry their own names whatever the interface language
    const segment = (code: string) => page.locator(`[role="tab"][data-locale="${code}"]`);
    for (const code of ['en', 'zh', 'zh-Hant', 'vi'] as const) {
      await segment(code).click();
      await page.waitForFunction((title) => document.querySelector('h1')?.textContent === title, expected[code].title);
      expect(await heading()).toBe(expected[code].title);
      const groups = await groupLabels();
      expect(groups.slice(1).map((g) => g.toLocaleLowerCase())).toEqual(expected[code].groups.map((g) => g.toLocaleLowerCase()));
      const href = await page.locator('a[role="link"]').first().getAttribute('href');
      expect(href?.endsWith(expected[code].legal)).toBe(true);
      expect(await segment(code).getAttribute('aria-selected')).toBe('true');
      // still the same page: no reload happened
      expect(await page.evaluate(() => window.__aboutPreview?.loadedAt)).toBe(loadedAt);
      await page.screenshot({ path: join(shotDir, `about-${code}.png`) });
    }
  }, 60_000);

  it('keeps the chosen language and the sound switch state across a reload of the page', async () => {
    await page.goto(preview.url);
    await page.waitForSelector('body[data-ready="true"] h1');
    // the last choice of the previous check was Vietnamese
    expect(await heading()).toBe('Thông tin');
    await page.locator('[role="tab"][data-locale="en"]').click();
    await page.waitForFunction(() => document.querySelector('h1')?.textContent === 'About');
    const sound = page.locator('[role="switch"]').first();
    expect(await sound.getAttribute('aria-checked')).toBe('true');
    await sound.click();
    expect(await sound.getAttribute('aria-checked')).toBe('false');
    const stored = await page.evaluate(() => ({
      locale: window.localStorage.getItem('brenquist\\locale-preference'),
      feedback: window.localStorage.getItem('brenquist\\feedback-preference'),
    }));
    expect(JSON.parse(stored.locale!)).toMatchObject({ state: { preference: 'en' }, version: 2 });
    expect(JSON.parse(stored.feedback!)).toMatchObject({ state: { soundEnabled: false }, version: 0 });

    await page.reload();
    await page.waitForSelector('body[data-ready="true"] h1');
    await page.waitForFunction(() => document.querySelector('h1')?.textContent === 'About');
    expect(await page.locator('[role="switch"]').first().getAttribute('aria-checked')).toBe('false');
    expect(await page.locator('[role="tab"][data-locale="en"]').getAttribute('aria-selected')).toBe('true');
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('en');
  }, 60_000);
});
