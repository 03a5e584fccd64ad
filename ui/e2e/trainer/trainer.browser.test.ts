// @vitest-environment node
// The solve trainer and the review list in a real browser (Debian's chromium through a Vite dev server
// on loopback): solving the fixture problem through its fork writes the training record; once the clock
// has moved past its due date the problem shows on the review list and the home badge counts it.
// Screenshots of the solve screen and the review list go to a temporary folder for a person to look at.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { screenshotDir, previewPage } from '../shell/preview';

const shotDir = screenshotDir('brenquist-trainer-screens');
const DAY = 86_400_000;
const T0 = Date.UTC(2026, 0, 10, 9, 0, 0);
const preview = previewPage('e2e/trainer/index.html', { viewport: { width: 1100, height: 800 }, deviceScaleFactor: 1 });

async function open(page: Page, query: string, ready = 'solve-trainer'): Promise<void> {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${preview.url}?${query}`);
  await page.waitForFunction(() => window.__demoReady === true, undefined, { timeout: 60_000 });
  await page.getByTestId(ready).waitFor();
  expect(errors).toEqual([]);
}

async function shot(page: Page, name: string) {
  const file = join(shotDir, `${name}.png`);
  writeFileSync(file, await page.screenshot());
  console.log(`trainer screenshot: ${file}`);
}

/** Clicks a square of the board drawn flipped (Black at the bottom). */
async function clickFlipped(page: Page, col: number, row: number) {
  const box = (await page.getByTestId('solve-board').boundingBox())!;
  await page.mouse.click(box.x + (box.width / 9) * (8 - col + 0.5), box.y + (box.height / 10) * (row + 0.5));
}

async function play(page: Page, from: [number, number], to: [number, number], ply: number) {
  await clickFlipped(page, ...from);
  await clickFlipped(page, ...to);
  await page.locator(`[data-testid="solve-trainer"][data-ply="${ply}"]`).waitFor();
}

const record = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('brenquist\\training-progress') ?? 'null')?.state?.records?.['vkr:12'] ?? null);

describe('solve trainer in chromium', () => {
  it('solving writes its record; after a day the problem is due on the review list and on the badge', async () => {
    const page = await preview.context.newPage();
    await page.clock.install({ time: T0 });
    await open(page, 'lang=en');
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await page.getByTestId('solve-trainer').waitFor();
    expect(await page.getByTestId('solve-banner').textContent()).toBe('Find the book’s moves · your move');
    // Black plays; Red's replies come by themselves
    await play(page, [1, 9], [2, 7], 2);
    await play(page, [0, 6], [0, 5], 4);
    await play(page, [4, 9], [5, 9], 5);
    expect(await page.getByTestId('solve-banner').textContent()).toBe('The line branches here — choose a branch to continue.');
    expect(await page.getByTestId('branch-chips').locator('button').count()).toBe(2);
    expect(await record(page)).toBeNull();
    await shot(page, 'fork-1100x800-en-light');
    await page.keyboard.press('1');
    await page.locator('[data-testid="solve-trainer"][data-ply="0"]').waitFor();
    expect(await page.getByTestId('solve-banner').textContent()).toBe('Red to gain the advantage · your move');
    await clickFlipped(page, 2, 7);
    await clickFlipped(page, 4, 8);
    await page.locator('[data-testid="solve-trainer"][data-status="solved"]').waitFor();
    expect(await page.getByTestId('solve-banner').textContent()).toBe('Solved!');
    await shot(page, 'solved-1100x800-en-light');
    // back to the fork: the main line at its end, its choices again
    await page.getByTestId('solve-back').click();
    await page.locator('[data-testid="solve-trainer"][data-ply="5"]').waitFor();
    expect(await page.getByTestId('branch-chips').locator('button').count()).toBe(2);
    await expect.poll(() => record(page)).toMatchObject({ status: 'solved', attempts: 1, lastMistakes: 0, srs: { reps: 1, intervalDays: 1 } });
    expect((await record(page)).srs.dueAt).toBeGreaterThanOrEqual(T0 + DAY);

    // the same day: nothing due, the problem is not listed
    await open(page, 'lang=en&path=/home', 'home-tool-review');
    expect(await page.getByTestId('review-badge').count()).toBe(0);
    await page.getByTestId('home-tool-review').click();
    await page.getByTestId('review-empty').waitFor();

    // two days on: due, on the badge and the list
    await page.clock.setSystemTime(T0 + 2 * DAY);
    await open(page, 'lang=en&path=/home', 'home-tool-review');
    expect(await page.getByTestId('review-badge').textContent()).toBe('1');
    await page.getByTestId('home-tool-review').click();
    const row = page.getByTestId('review-row');
    await row.waitFor();
    expect(await row.getAttribute('data-key')).toBe('vkr:12');
    expect(await page.getByTestId('review-group').getAttribute('data-kind')).toBe('due');
    expect(await page.getByTestId('review-group-title').textContent()).toMatch(/^Due for review · .+ · 1$/);
    await page.close();
  }, 240_000);

  it.each([
    ['1100x800-zh-dark', { width: 1100, height: 800 }, 'lang=zh&theme=dark'],
    ['800x600-vi-light', { width: 800, height: 600 }, 'lang=vi&theme=light'],
  ])('layout %s: the board, banner and controls fit; the review list', async (name, viewport, query) => {
    const page = await preview.context.newPage();
    await page.setViewportSize(viewport);
    await open(page, query);
    await page.getByTestId('solve-board').waitFor();
    // a wrong but legal move: the failure banner and the mistake count
    await clickFlipped(page, 1, 9);
    await clickFlipped(page, 0, 7);
    await page.getByTestId('solve-mistakes').waitFor();
    const board = (await page.getByTestId('solve-board').boundingBox())!;
    const controls = (await page.getByTestId('solve-controls').boundingBox())!;
    const banner = (await page.getByTestId('solve-banner').boundingBox())!;
    expect(banner.y + banner.height).toBeLessThanOrEqual(board.y);
    expect(board.y + board.height).toBeLessThanOrEqual(controls.y);
    expect(controls.y + controls.height).toBeLessThanOrEqual(viewport.height);
    await shot(page, `solve-${name}`);
    await open(page, `${query}&item=broken&recordKey=vkr:20`, 'solve-message');
    await shot(page, `broken-${name}`);
    // saved for review: listed in its own group, after any due one
    if ((await page.getByTestId('bookmark-button').getAttribute('aria-pressed')) !== 'true') await page.getByTestId('bookmark-button').click();
    await open(page, `${query}&path=/review`, 'screen-review');
    const kinds = await page.getByTestId('review-group').evaluateAll((els) => els.map((e) => e.getAttribute('data-kind')));
    expect(kinds.at(-1)).toBe('saved');
    await shot(page, `review-${name}`);
    await page.close();
  });
});
