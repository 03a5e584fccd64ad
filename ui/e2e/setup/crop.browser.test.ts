// @vitest-environment node
// Browser check of the recognition dialog's crop step in Chromium: on a wide screenshot with the board in
// its middle, the frame's side handles narrow it to the board alone (the frame keeps no aspect ratio), and
// "Done" makes a JPEG of that tall area; a quarter turn starts again on the whole picture. Screenshots at
// two sizes, light and dark, in two languages.

import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { settled } from '../shell/harness';
import { previewPage, screenshotDir } from '../shell/preview';

const shotDir = screenshotDir('brenquist-crop-screens');
const preview = previewPage('e2e/setup/crop/index.html');

const CASES = [
  { width: 1100, height: 800, theme: 'light', lang: 'vi' },
  { width: 800, height: 600, theme: 'dark', lang: 'zh' },
] as const;

// The made-up screenshot is 1600 × 900; its board (423 × 440 drawn 860 high) spans 24.2 % to 75.8 % of it.
const BOARD_LEFT = 0.242;
const BOARD_RIGHT = 0.758;

describe('crop step', () => {
  it.each(CASES)('narrows the frame to a board in a wide screenshot by its side handles; the JPEG has the frame shape ($width, $theme, $lang)', async (c) => {
    const page = await preview.context.newPage();
    await page.setViewportSize({ width: c.width, height: c.height });
    await page.goto(`${preview.url}?theme=${c.theme}&lang=${c.lang}`);
    const image = page.getByTestId('crop-image');
    await expect.poll(async () => (await image.boundingBox())?.width ?? 0).toBeGreaterThan(100);
    await settled(page); // the dialog's fade-in
    await page.screenshot({ path: join(shotDir, `crop-${c.width}-${c.theme}-${c.lang}-whole.png`) });
    const box = (await image.boundingBox())!;
    expect(box.width / box.height).toBeCloseTo(16 / 9, 1);

    const drag = async (handle: string, toX: number) => {
      const h = (await page.locator(`.ReactCrop__drag-handle.${handle}`).boundingBox())!;
      await page.mouse.move(h.x + h.width / 2, h.y + h.height / 2);
      await page.mouse.down();
      await page.mouse.move(toX, h.y + h.height / 2, { steps: 8 });
      await page.mouse.up();
    };
    await drag('ord-w', box.x + BOARD_LEFT * box.width);
    await drag('ord-e', box.x + BOARD_RIGHT * box.width);
    const frame = (await page.locator('.ReactCrop__crop-selection').boundingBox())!;
    expect(frame.height).toBeCloseTo(box.height, 0);
    expect(frame.width / box.width).toBeCloseTo(BOARD_RIGHT - BOARD_LEFT, 1);
    await page.screenshot({ path: join(shotDir, `crop-${c.width}-${c.theme}-${c.lang}-board.png`) });

    await page.getByTestId('modal-primary').click();
    await expect.poll(() => page.evaluate(() => document.body.dataset.cropped ?? '')).toMatch(/^\d+x\d+$/);
    const [w, h] = (await page.evaluate(() => document.body.dataset.cropped!)).split('x').map(Number);
    // the board's part of the screenshot, 826 × 900, scaled so that its sides stay within 400..2000
    expect(w / h).toBeCloseTo(((BOARD_RIGHT - BOARD_LEFT) * 1600) / 900, 1);

    // a quarter turn starts the frame again on the whole (now tall) picture
    await page.evaluate(() => delete document.body.dataset.cropped);
    await page.getByTestId('crop-rotate').click();
    await expect.poll(async () => (await image.boundingBox())!.height > (await image.boundingBox())!.width).toBe(true);
    await page.getByTestId('modal-primary').click();
    await expect.poll(() => page.evaluate(() => document.body.dataset.cropped ?? '')).toMatch(/^\d+x\d+$/);
    const [tw, th] = (await page.evaluate(() => document.body.dataset.cropped!)).split('x').map(Number);
    expect(tw / th).toBeCloseTo(900 / 1600, 1);
    await page.close();
  });
});
