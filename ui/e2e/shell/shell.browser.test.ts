// @vitest-environment node
// The interface in a real browser: first run, the forced-update check against a remote configuration
// that never answers or asks for an update, and a theme that survives a reload.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chromium, type Browser, type Page } from 'playwright-core';
import { CHROMIUM, buildInterface, builtInterface, defaultProfile, removeFolder, serve, skipFirstRun, type StaticServer } from './harness';

let configuredOut: string;
let plain: StaticServer;
let configured: StaticServer;
let browser: Browser;

/** Runs `run` on a page of a fresh context (its own storage), in English. */
async function withBrowser(run: (page: Page) => Promise<void>): Promise<void> {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1100, height: 800 } });
  try {
    await run(await context.newPage());
  } finally {
    await context.close();
  }
}

beforeAll(async () => {
  configuredOut = await buildInterface({
    ...defaultProfile(),
    firebaseWebConfig: { ...(defaultProfile().firebaseWebConfig as object), apiKey: 'test-key', projectId: 'test-project', appId: '1:1:web:1' },
  });
  plain = await serve(await builtInterface());
  configured = await serve(configuredOut);
  browser = await chromium.launch(CHROMIUM);
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await plain?.close();
  await configured?.close();
  if (configuredOut) removeFolder(configuredOut);
});

describe('interface in a browser', () => {
  it('first run goes language → intro → tabs', async () => {
    await withBrowser(async (page) => {
      const outside: string[] = [];
      page.on('request', (r) => {
        if (!r.url().startsWith(plain.origin) && !r.url().startsWith('data:')) outside.push(r.url());
      });
      await page.goto(`${plain.origin}/`);
      await page.getByTestId('language-onboarding').waitFor();
      expect(await page.getByTestId('language-en').getAttribute('aria-checked')).toBe('true');
      const english = await page.getByTestId('language-continue').textContent();
      await page.getByTestId('language-zh').click();
      await expect.poll(() => page.getByTestId('language-continue').textContent()).not.toBe(english);
      await page.getByTestId('language-continue').click();
      await page.getByTestId('app-intro').waitFor();
      for (let i = 0; i < 3; i++) await page.getByTestId('intro-next').click();
      await expect.poll(() => page.getByTestId('app-intro').getAttribute('data-slide')).toBe('3');
      await page.getByTestId('intro-next').click();
      await page.getByTestId('tab-home').waitFor();
      await page.getByTestId('screen-home').waitFor();
      const stored = await page.evaluate(() => window.localStorage.getItem('brenquist\\locale-preference'));
      expect(JSON.parse(stored!)).toEqual({ state: { preference: 'zh', hasChosenLocale: true, hasSeenAppIntro: true }, version: 2 });
      expect(outside).toEqual([]); // no project configuration: no traffic to any service
    });
  });

  it('a chosen theme survives a reload', async () => {
    await withBrowser(async (page) => {
      await skipFirstRun(page);
      await page.goto(`${plain.origin}/explore`);
      await page.getByTestId('aso.theme.dark').click();
      await expect.poll(() => page.locator('[data-wood-app-shell]').getAttribute('data-theme-mode')).toBe('dark');
      await page.reload();
      await page.getByTestId('aso.screen.explore').waitFor();
      await expect.poll(() => page.locator('[data-wood-app-shell]').getAttribute('data-theme-mode')).toBe('dark');
      expect(await page.getByTestId('aso.theme.dark').getAttribute('aria-selected')).toBe('true');
      expect(await page.evaluate(() => window.localStorage.getItem('brenquist\\theme-preference'))).toBe(
        '{"state":{"preference":"dark"},"version":0}',
      );
      // following the system: the scheme changes live, without a reload
      await page.emulateMedia({ colorScheme: 'light' });
      await page.getByTestId('aso.theme.system').click();
      await expect.poll(() => page.locator('[data-wood-app-shell]').getAttribute('data-theme-mode')).toBe('light');
      await page.emulateMedia({ colorScheme: 'dark' });
      await expect.poll(() => page.locator('[data-wood-app-shell]').getAttribute('data-theme-mode')).toBe('dark');
    });
  });

  it('a remote configuration that never answers still reaches the tabs', async () => {
    await withBrowser(async (page) => {
      const held: string[] = [];
      await page.route(/googleapis\.com/, (route) => {
        held.push(route.request().url()); // never answered
      });
      await skipFirstRun(page);
      await page.goto(`${configured.origin}/`);
      expect(await page.locator('[data-gate]').getAttribute('data-gate')).toBe('loading');
      await page.getByTestId('tab-home').waitFor({ timeout: 15_000 });
      expect(held.length).toBeGreaterThan(0);
      expect(await page.getByTestId('force-update').count()).toBe(0);
    });
  }, 30_000);

  it('a required update shows only the update screen', async () => {
    await withBrowser(async (page) => {
      const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': '*', 'Access-Control-Allow-Methods': 'POST' };
      await page.route(/googleapis\.com/, async (route) => {
        const request = route.request();
        if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: cors });
        const body = request.url().includes('firebaseinstallations')
          ? { fid: 'fTestInstallation00000', authToken: { token: 'token', expiresIn: '604800s' } }
          : { entries: { min_app_version: '9.0.0', desktop_download_url: 'https://brenquist.app/download/desktop' }, state: 'UPDATE' };
        return route.fulfill({ status: 200, headers: { ...cors, 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      });
      await skipFirstRun(page);
      await page.goto(`${configured.origin}/`);
      await page.getByTestId('force-update').waitFor({ timeout: 15_000 });
      expect(await page.getByTestId('force-update-current').textContent()).toContain('1.2.9');
      expect(await page.getByTestId('tab-home').count()).toBe(0);
    });
  }, 30_000);
});
