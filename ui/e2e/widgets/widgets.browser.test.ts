// @vitest-environment node
// Browser check of the shared dialogs in Chromium: the card's width limit and place, the backdrop over
// the whole window, the focus on opening and Escape, at two window sizes and in both themes. Writes one
// screenshot per case for a person to look at (to BRENQUIST_SCREENSHOT_DIR, else a temporary folder).

import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type BrowserContext } from 'playwright-core';
import { createServer, type ViteDevServer } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const uiRoot = fileURLToPath(new URL('../..', import.meta.url));
const shotDir = process.env.BRENQUIST_SCREENSHOT_DIR ?? join(tmpdir(), 'brenquist-widget-screens');

let server: ViteDevServer;
let browser: BrowserContext;
let profileDir: string;
let origin: string;

beforeAll(async () => {
  server = await createServer({
    root: uiRoot,
    configFile: join(uiRoot, 'vite.config.ts'),
    logLevel: 'error',
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('no server address');
  origin = `http://127.0.0.1:${address.port}`;
  profileDir = mkdtempSync(join(tmpdir(), 'brenquist-chromium-'));
  browser = await chromium.launchPersistentContext(profileDir, {
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
  });
  mkdirSync(shotDir, { recursive: true });
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (profileDir) rmSync(profileDir, { recursive: true, force: true });
});

const CASES = [
  { width: 1100, height: 800, theme: 'light', lang: 'vi', dialog: 'text', focus: 'INPUT' },
  { width: 800, height: 600, theme: 'dark', lang: 'zh', dialog: 'confirm', focus: 'DIV' },
] as const;

describe('shared dialogs in the browser', () => {
  it('draw a card at most 360 wide in the middle of a backdrop over the whole window; Escape closes', async () => {
    for (const c of CASES) {
      const page = await browser.newPage();
      await page.setViewportSize({ width: c.width, height: c.height });
      await page.goto(`${origin}/e2e/widgets/index.html?theme=${c.theme}&lang=${c.lang}&dialog=${c.dialog}`);
      const card = page.getByRole('dialog');
      await card.waitFor();
      await page.waitForTimeout(300); // the fade-in
      const box = (await card.boundingBox())!;
      const backdrop = (await page.getByTestId('modal-backdrop').boundingBox())!;
      expect(box.width).toBeLessThanOrEqual(360);
      expect(Math.abs(box.x + box.width / 2 - c.width / 2)).toBeLessThanOrEqual(1);
      expect(Math.abs(box.y + box.height / 2 - c.height / 2)).toBeLessThanOrEqual(1);
      expect(backdrop).toEqual({ x: 0, y: 0, width: c.width, height: c.height });
      expect(await page.evaluate(() => document.activeElement?.tagName)).toBe(c.focus);
      await page.screenshot({ path: join(shotDir, `dialog-${c.dialog}-${c.width}-${c.theme}-${c.lang}.png`) });
      await page.keyboard.press('Escape');
      await expect.poll(() => card.count()).toBe(0);
      await page.close();
    }
  });
});
