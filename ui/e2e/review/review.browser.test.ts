// @vitest-environment node
// The game review in Chromium over a scripted engine: a 20-ply game analysed to the end with the chart,
// the move chips and a better line, and a game with branches and comments; in a few sizes, themes and
// languages. Screenshots go to BRENQUIST_SCREENSHOT_DIR (else a temporary folder) for a person to look at.

import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { screenshotDir, previewPage } from '../shell/preview';

const shotDir = screenshotDir('brenquist-review-screens');
const preview = previewPage('e2e/review/review.html');

async function open(query: string, width: number, height: number): Promise<{ page: Page; errors: string[] }> {
  const page = await preview.browser.newPage({ viewport: { width, height } });
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${preview.url}?${query}`);
  await page.waitForSelector('body[data-ready="true"]');
  // the scripted engine analyses every ply first
  await page.waitForSelector('[data-testid="review-state"][data-status="done"]', { state: 'attached', timeout: 90_000 });
  return { page, errors };
}

const state = (page: Page, name: string) => page.getByTestId('review-state').getAttribute(`data-${name}`);
const shot = (page: Page, name: string) => page.screenshot({ path: join(shotDir, `${name}.png`) });

describe('game review in the browser', () => {
  it.each([
    ['en', 'light', 1100, 800],
    ['vi', 'dark', 800, 600],
    ['zh', 'dark', 1100, 800],
  ] as const)('analyses the game, draws the chart and jumps to the ply pressed on it (%s, %s, %dx%d)', async (lang, theme, w, h) => {
    const { page, errors } = await open(`lang=${lang}&theme=${theme}`, w, h);
    expect(await state(page, 'total')).toBe('21');
    const qualities = (await state(page, 'qualities'))!.split(',');
    expect(qualities).toHaveLength(20);
    expect(qualities.every((q) => q !== '')).toBe(true);
    // Black's move at ply 12 turns the game: a blunder
    expect(qualities[11]).toBe('blunder');
    const chart = page.getByTestId('eval-chart');
    expect(await chart.locator('svg path').count()).toBeGreaterThanOrEqual(3);
    const box = (await chart.locator('[role="slider"]').boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    expect(await state(page, 'ply')).toBe('10');
    await shot(page, `review-${lang}-${theme}-${w}x${h}`);
    expect(errors).toEqual([]);
    await page.close();
  });

  it.each([
    ['en', 'light', 1100, 800],
    ['zh-Hant', 'dark', 800, 600],
  ] as const)('keeps the board whole and in place while the analysis runs and after it is done (%s, %s, %dx%d)', async (lang, theme, w, h) => {
    const page = await preview.browser.newPage({ viewport: { width: w, height: h } });
    await page.goto(`${preview.url}?lang=${lang}&theme=${theme}&hold=1`);
    await page.waitForSelector('body[data-ready="true"]');
    await page.waitForSelector('[data-testid="review-state"][data-analyzed="10"]', { state: 'attached', timeout: 90_000 });
    await page.getByTestId('review-analyzing').waitFor();
    const whileAnalysing = (await page.getByTestId('review-board').boundingBox())!;
    await shot(page, `review-analysing-${lang}-${theme}-${w}x${h}`);
    await page.evaluate(() => (window as unknown as { releaseReview: () => void }).releaseReview());
    await page.waitForSelector('[data-testid="review-state"][data-status="done"]', { state: 'attached', timeout: 90_000 });
    expect(await page.getByTestId('review-analyzing').count()).toBe(0);
    const done = (await page.getByTestId('review-board').boundingBox())!;
    expect(done).toEqual(whileAnalysing);
    if (w >= 1100) {
      // beside the panel the board fits the window whole, its bottom rank included
      const screen = (await page.getByTestId('screen-game-review').boundingBox())!;
      expect(done.y + done.height).toBeLessThanOrEqual(screen.y + screen.height);
      expect(done.height).toBeGreaterThan(h * 0.75);
    }
    await page.close();
  });

  it('shows the better line of a move the engine did not choose', async () => {
    const { page } = await open('lang=en&theme=light', 1100, 800);
    // ply 2: the engine preferred another move in the position after 1. h2e2
    await page.getByTestId('review-moves').locator('button').nth(1).click();
    expect(await state(page, 'ply')).toBe('2');
    await page.getByTestId('review-better').click();
    await expect.poll(() => page.getByText('Engine’s best line').count()).toBe(1);
    await shot(page, 'review-better-line');
    // another ply hides the line again
    await page.getByTestId('review-forward').click();
    expect(await page.getByText('Engine’s best line').count()).toBe(0);
    await page.close();
  });

  it('follows a branch of a tree and shows its comments', async () => {
    const { page } = await open('lang=en&theme=dark&tree=1', 800, 600);
    expect(await state(page, 'total')).toBe('4');
    await page.getByTestId('review-forward').click();
    expect(await page.getByTestId('review-comment').textContent()).toContain('Pháo đầu.');
    const branches = page.getByTestId('review-branches');
    await branches.getByRole('button', { name: /Branch 2/ }).first().click();
    await page.waitForSelector('[data-testid="review-state"][data-status="done"]', { state: 'attached' });
    expect(await state(page, 'total')).toBe('4');
    expect(await state(page, 'ply')).toBe('2');
    expect(await branches.getByRole('button', { pressed: true }).count()).toBe(2);
    await shot(page, 'review-tree-branch');
    await page.close();
  });
});
