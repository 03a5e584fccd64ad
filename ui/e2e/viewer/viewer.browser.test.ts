// @vitest-environment node
// The study viewer in a real browser (Debian's chromium through a Vite dev server on loopback): reading
// the fixture item through its fork with the keyboard, the wide and narrow layouts (screenshots written
// to a temporary folder for a person to look at), and a dragged comment card that keeps its place after
// a reload.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { settled } from '../shell/harness';
import { screenshotDir, previewPage } from '../shell/preview';

const shotDir = screenshotDir('brenquist-viewer-screens');
const preview = previewPage('e2e/viewer/index.html', { viewport: { width: 1100, height: 800 }, deviceScaleFactor: 1 });

async function open(query: string, viewport = { width: 1100, height: 800 }, page?: Page): Promise<Page> {
  const p = page ?? (await preview.context.newPage());
  await p.setViewportSize(viewport);
  const errors: string[] = [];
  p.on('pageerror', (e) => errors.push(String(e)));
  await p.goto(`${preview.url}?${query}`);
  await p.waitForFunction(() => window.__demoReady === true, undefined, { timeout: 60_000 });
  await p.getByTestId('cuc-board').waitFor();
  expect(errors).toEqual([]);
  return p;
}

async function shot(page: Page, name: string) {
  await settled(page);
  const file = join(shotDir, `${name}.png`);
  writeFileSync(file, await page.screenshot());
  console.log(`viewer screenshot: ${file}`);
}

const current = (page: Page) => page.locator('[data-testid="tree-row"][aria-current="true"]').getAttribute('data-frames');
const commentText = async (page: Page) =>
  (await page.getByTestId('comment-card').count()) > 0 ? await page.getByTestId('comment-text').textContent() : null;

describe('study viewer in chromium', () => {
  it('reads the fixture item move by move through the fork with the keyboard', async () => {
    const page = await open('lang=en&recordKey=kbd:7');
    await page.evaluate(() => localStorage.clear());
    expect(await page.getByTestId('ctl-prev').isDisabled()).toBe(true);
    await page.keyboard.press('ArrowRight');
    expect(await commentText(page)).toBe('Pháo đầu nhắm Tốt giữa.');
    await page.keyboard.press(']');
    expect(await commentText(page)).toBe('Mã lên giữ Tốt giữa.');
    expect(await page.getByTestId('ctl-restudy').isDisabled()).toBe(true);
    for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowRight');
    expect(await page.getByTestId('branch-chips').locator('button').count()).toBe(5);
    // "1" enters variant A; its comments are text: the markup in the fixture is shown as written
    await page.keyboard.press('1');
    expect(await commentText(page)).toBe('Pháo đối đầu.');
    await page.keyboard.press('ArrowRight');
    expect(await commentText(page)).toBe('<b>không phải HTML</b>');
    expect(await page.locator('[data-testid="comment-text"] b').count()).toBe(0);
    // back from the variant's first move: the fork again
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    expect(await page.getByTestId('branch-chips').locator('button').count()).toBe(5);
    // several choices: ArrowRight does nothing
    await page.keyboard.press('ArrowRight');
    expect(await page.getByTestId('branch-chips').locator('button').count()).toBe(5);
    await shot(page, 'fork-1100x800-en-light');
    // "2" enters variant B at its first distinct move
    await page.keyboard.press('2');
    expect(JSON.parse((await current(page))!)).toEqual([{ type: 'main' }, { type: 'footnote', footnoteId: 1 }, { type: 'variant', label: 'B' }]);
    await page.keyboard.press('End');
    await page.keyboard.press('Home');
    expect(await page.getByTestId('branch-chips').locator('button').count()).toBe(5);
    expect(JSON.parse((await current(page))!)).toEqual([{ type: 'main' }]);
    // the main line was seen to its end: restudy is on, and the studied variant is ticked on its arrow
    expect(await page.getByTestId('ctl-restudy').isDisabled()).toBe(false);
    expect(await page.getByRole('button', { name: /Choose branch ✓? ?2/ }).count()).toBeGreaterThan(0);
    await page.keyboard.press('Home');
    expect(await page.getByTestId('ctl-prev').isDisabled()).toBe(true);
    await page.close();
  });

  it.each([
    ['1100x800-en-light', { width: 1100, height: 800 }, 'lang=en&theme=light'],
    ['800x600-vi-dark', { width: 800, height: 600 }, 'lang=vi&theme=dark'],
  ])('offers an item’s first moves at its start when the source gives several (%s)', async (name, viewport, query) => {
    const page = await open(`item=first-move&recordKey=first:3&${query}`, viewport);
    await page.evaluate(() => localStorage.clear());
    expect(await page.getByTestId('branch-chips').locator('button').count()).toBe(2);
    await shot(page, `first-move-${name}`);
    await page.keyboard.press('2');
    // the tree beside the board marks the line entered (the narrow layout keeps it on its own tab)
    if (viewport.width >= 900) expect(JSON.parse((await current(page))!)).toEqual([{ type: 'main' }, { type: 'footnote', footnoteId: '1' }, { type: 'variant', label: '2' }]);
    expect(await commentText(page)).toBe('Lên Mã.');
    // back from the first move: the start with both choices again
    await page.keyboard.press('ArrowLeft');
    expect(await page.getByTestId('branch-chips').locator('button').count()).toBe(2);
    await page.close();
  });

  it.each([
    ['1100x800-zh-dark', { width: 1100, height: 800 }, 'lang=zh&theme=dark'],
    ['800x600-vi-light', { width: 800, height: 600 }, 'lang=vi&theme=light'],
  ])('layout %s', async (name, viewport, query) => {
    const page = await open(query, viewport);
    const wide = viewport.width >= 900;
    expect(await page.getByTestId('side-column').count()).toBe(wide ? 1 : 0);
    expect(await page.getByRole('tab').count()).toBe(wide ? 0 : 2);
    await page.keyboard.press('ArrowRight');
    const boardBox = (await page.getByTestId('cuc-board').boundingBox())!;
    const controls = (await page.getByTestId('cuc-controls').boundingBox())!;
    expect(boardBox.y + boardBox.height).toBeLessThanOrEqual(viewport.height);
    expect(controls.y + controls.height).toBeLessThanOrEqual(viewport.height);
    if (!wide) expect(boardBox.y + boardBox.height).toBeLessThanOrEqual(controls.y);
    await shot(page, `board-${name}`);
    if (!wide) {
      await page.getByTestId('cuc-tab-1').click();
      expect(await page.getByTestId('comment-card').count()).toBe(0);
      await shot(page, `branches-${name}`);
      await page.getByTestId('tree-row').nth(2).click();
      expect(await page.getByTestId('cuc-tab-0').getAttribute('aria-selected')).toBe('true');
    }
    await page.getByTestId('cuc-settings-button').click();
    await shot(page, `settings-${name}`);
    await page.close();
  });

  it('a dragged comment card keeps its place after a reload, also in a window of another size', async () => {
    const page = await open('lang=en');
    await page.keyboard.press('ArrowRight');
    const handle = page.getByTestId('comment-handle');
    const layer = (await page.getByTestId('comment-layer').boundingBox())!;
    const h = (await handle.boundingBox())!;
    await page.mouse.move(h.x + 10, h.y + 10);
    await page.mouse.down();
    await page.mouse.move(h.x + 20, h.y + 20, { steps: 2 });
    await page.mouse.move(layer.x + layer.width * 2, layer.y + layer.height * 2, { steps: 5 });
    await page.mouse.up();
    const card = async () => (await page.getByTestId('comment-card').boundingBox())!;
    const before = await card();
    // clamped into the bottom-right corner
    expect(Math.round(before.x + before.width)).toBe(Math.round(layer.x + layer.width));
    expect(Math.round(before.y + before.height)).toBe(Math.round(layer.y + layer.height));
    await open('lang=en', { width: 1100, height: 800 }, page);
    await page.keyboard.press('ArrowRight');
    const after = await card();
    expect([Math.round(after.x), Math.round(after.y)]).toEqual([Math.round(before.x), Math.round(before.y)]);
    await open('lang=en', { width: 800, height: 600 }, page);
    await page.keyboard.press('ArrowRight');
    const small = await card();
    const smallLayer = (await page.getByTestId('comment-layer').boundingBox())!;
    expect(small.x + small.width).toBeLessThanOrEqual(smallLayer.x + smallLayer.width + 0.5);
    expect(small.y + small.height).toBeLessThanOrEqual(smallLayer.y + smallLayer.height + 0.5);
    await page.close();
  });

  // A book with spoken comments that is an opening book: the speech settings and auto play are offered.
  // No data server answers here, so the clips and the comment set never arrive (Chinese needs no set).
  it.each([
    ['1100x800-zh-dark', { width: 1100, height: 800 }, 'lang=zh&theme=dark&bookKey=bu-ju-ding-shi'],
    ['800x600-zh-Hant-light', { width: 800, height: 600 }, 'lang=zh-Hant&theme=light&bookKey=bu-ju-ding-shi'],
  ])('speech settings and auto play %s', async (name, viewport, query) => {
    const page = await open(query, viewport);
    await page.getByTestId('cuc-settings-button').click();
    expect(await page.getByTestId('switch-comment-audio').count()).toBe(1);
    await settled(page); // the sheet fades in
    await shot(page, `speech-settings-${name}`);
    await page.keyboard.press('Escape');
    const autoPlay = page.getByTestId('ctl-autoplay');
    await autoPlay.click();
    // the first move comes at once; the button now pauses
    await page.getByTestId('comment-card').waitFor();
    expect(await autoPlay.getAttribute('aria-pressed')).toBe('true');
    await shot(page, `autoplay-${name}`);
    // a manual move stops it
    await page.keyboard.press('ArrowRight');
    expect(await autoPlay.getAttribute('aria-pressed')).toBeNull();
    await page.close();
  });
});
