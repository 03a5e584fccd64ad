// @vitest-environment node
// Browser check of the shared dialogs in Chromium: the card's width limit and place, the backdrop over
// the whole window, the focus on opening and Escape, at two window sizes and in both themes. Writes one
// screenshot per case for a person to look at (to BRENQUIST_SCREENSHOT_DIR, else a temporary folder).

import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { settled } from '../shell/harness';
import { screenshotDir, previewPage } from '../shell/preview';

const shotDir = screenshotDir('brenquist-widget-screens');
const preview = previewPage('e2e/widgets/index.html');

const CASES = [
  { width: 1100, height: 800, theme: 'light', lang: 'vi', dialog: 'text', focus: 'INPUT' },
  { width: 800, height: 600, theme: 'dark', lang: 'zh', dialog: 'confirm', focus: 'DIV' },
  { width: 1100, height: 800, theme: 'light', lang: 'vi', dialog: 'confirm', focus: 'DIV' },
  { width: 800, height: 600, theme: 'dark', lang: 'en', dialog: 'text', focus: 'INPUT' },
] as const;

describe('shared dialogs in the browser', () => {
  it.each(CASES)(
    'draw a card at most 360 wide in the middle of a backdrop over the whole window; Escape closes ($dialog, $width, $theme, $lang)',
    async (c) => {
      const page = await preview.context.newPage();
      await page.setViewportSize({ width: c.width, height: c.height });
      await page.goto(`${preview.url}?theme=${c.theme}&lang=${c.lang}&dialog=${c.dialog}`);
      const card = page.getByRole('dialog');
      await card.waitFor();
      await settled(page); // the fade-in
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
    },
  );
});
