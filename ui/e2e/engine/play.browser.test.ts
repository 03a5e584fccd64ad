// @vitest-environment node
// The play screen and the history tab in Chromium over a scripted engine: the first visit's setup, a
// game with a hint and the coach's warning, and the history tab, each in a few sizes, themes and
// languages; screenshots go to BRENQUIST_SCREENSHOT_DIR (else a temporary folder) for a person to look at.

import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { screenshotDir, previewPage } from '../shell/preview';

const shotDir = screenshotDir('brenquist-play-screens');
const preview = previewPage('e2e/engine/engine.html');

async function open(scenario: string, lang: string, theme: string, width: number, height: number): Promise<Page> {
  const page = await preview.browser.newPage({ viewport: { width, height } });
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${preview.url}?scenario=${scenario}&lang=${lang}&theme=${theme}`);
  await page.waitForSelector('body[data-ready="true"]');
  (page as Page & { errors: string[] }).errors = errors;
  return page;
}

/** Clicks a square of the unflipped board (row 0 at the bottom). */
async function press(page: Page, uci: string) {
  const box = (await page.getByTestId('play-board').boundingBox())!;
  for (const [file, rank] of [
    [uci[0], uci[1]],
    [uci[2], uci[3]],
  ]) {
    const col = 'abcdefghi'.indexOf(file);
    const row = Number(rank);
    await page.mouse.click(box.x + (box.width / 9) * (col + 0.5), box.y + box.height - (box.height / 10) * (row + 0.5));
  }
}

const state = (page: Page, name: string) => page.getByTestId('play-state').getAttribute(`data-${name}`);
const shot = (page: Page, name: string) => page.screenshot({ path: join(shotDir, `${name}.png`) });

describe('play screen in the browser', () => {
  it.each([
    ['en', 'light', 1100, 800],
    ['vi', 'dark', 800, 600],
  ] as const)('shows the setup on a first visit and starts a game with the chosen level (%s, %s, %dx%d)', async (lang, theme, w, h) => {
    const page = await open('setup', lang, theme, w, h);
    await page.getByTestId('play-setup').waitFor();
    await page.getByTestId('engine-advanced-toggle').click();
    await shot(page, `setup-${lang}-${theme}-${w}x${h}`);
    // a fixed depth dims the level and notes why
    await page.getByTestId('depth-increase').click();
    expect(await page.getByTestId('depth-value').textContent()).toBe('1');
    await page.getByTestId('depth-decrease').click();
    await page.getByTestId('level-0').click();
    expect(await page.getByTestId('level-0').getAttribute('aria-checked')).toBe('true');
    await page.getByTestId('setup-confirm').click();
    await page.getByTestId('play-session').waitFor();
    await expect.poll(() => state(page, 'status')).toBe('ready');
    expect((page as Page & { errors: string[] }).errors).toEqual([]);
    await page.close();
  });

  it.each([
    ['en', 'light', 1100, 800],
    ['zh', 'dark', 800, 600],
  ] as const)('plays a game with a hint and the coach’s warning (%s, %s, %dx%d)', async (lang, theme, w, h) => {
    const page = await open('game', lang, theme, w, h);
    await expect.poll(() => state(page, 'status')).toBe('ready');
    await press(page, 'h2e2');
    await expect.poll(() => state(page, 'moves')).toBe('2');
    await page.getByTestId('play-hint').click();
    await expect.poll(() => state(page, 'hints')).toBe('2');
    await shot(page, `game-hint-${lang}-${theme}-${w}x${h}`);
    await press(page, 'a3a4');
    await page.getByTestId('coach-show-better').waitFor();
    expect(await state(page, 'coach')).toBe('mistake');
    await shot(page, `game-coach-${lang}-${theme}-${w}x${h}`);
    await page.getByTestId('coach-show-better').click();
    await expect.poll(() => state(page, 'moves')).toBe('2');
    expect((page as Page & { errors: string[] }).errors).toEqual([]);
    await page.close();
  });

  const illegalTexts = {
    en: 'The engine answered with a move that cannot be played (a9a5)',
    'zh-Hant': '引擎給出了無法走的著法（a9a5）',
  };
  it.each([
    ['en', 'light', 1100, 800],
    ['zh-Hant', 'dark', 800, 600],
  ] as const)('says when the engine answers with a move it cannot play, and goes on after undo or a new game (%s, %s, %dx%d)', async (lang, theme, w, h) => {
    const page = await open('illegal', lang, theme, w, h);
    await expect.poll(() => state(page, 'status')).toBe('ready');
    await press(page, 'h2e2');
    const banner = page.getByTestId('play-engine-halt');
    await banner.waitFor();
    expect(await banner.textContent()).toContain(illegalTexts[lang]);
    expect(await state(page, 'halted')).toBe('true');
    expect(await state(page, 'moves')).toBe('1');
    // the whole board and the banner's buttons stay in the window
    const board = (await page.getByTestId('play-board').boundingBox())!;
    const newGame = (await page.getByTestId('play-halt-new-game').boundingBox())!;
    expect(board.y + board.height).toBeLessThanOrEqual(h);
    expect(newGame.y + newGame.height).toBeLessThanOrEqual(h);
    await shot(page, `engine-illegal-${lang}-${theme}-${w}x${h}`);
    await page.getByTestId('play-halt-undo').click();
    await expect.poll(() => state(page, 'moves')).toBe('0');
    expect(await banner.count()).toBe(0);
    await press(page, 'h2e2');
    await banner.waitFor();
    await page.getByTestId('play-halt-new-game').click();
    await expect.poll(() => state(page, 'moves')).toBe('0');
    expect(await state(page, 'halted')).toBe('false');
    expect((page as Page & { errors: string[] }).errors).toEqual([]);
    await page.close();
  });

  /** Every language in the light theme at 1100 × 800 and in the dark one at 800 × 600. */
  const everyLanguage = ['vi', 'en', 'zh', 'zh-Hant'].flatMap((lang) => [
    [lang, 'light', 1100, 800],
    [lang, 'dark', 800, 600],
  ]) as [string, string, number, number][];

  const pager = { vi: 'Tiếp', en: 'Next', zh: '下一', 'zh-Hant': '下一' } as Record<string, string>;
  it.each(everyLanguage)('plays a book deal with the item pager under the controls, all in the window (%s, %s, %dx%d)', async (lang, theme, w, h) => {
    const page = await open('book', lang, theme, w, h);
    await expect.poll(() => state(page, 'status')).toBe('ready');
    expect(await page.getByTestId('stack-header').textContent()).toContain('Thuận pháo 3');
    expect(await page.getByTestId('pager-next').textContent()).toContain(pager[lang]);
    for (const id of ['play-board', 'play-hint', 'pager-prev', 'pager-next']) {
      const box = (await page.getByTestId(id).boundingBox())!;
      expect(box.y + box.height, id).toBeLessThanOrEqual(h);
    }
    await shot(page, `book-${lang}-${theme}-${w}x${h}`);
    expect((page as Page & { errors: string[] }).errors).toEqual([]);
    await page.close();
  });

  it.each([
    ['en', 'light', 1100, 800],
    ['zh', 'dark', 800, 600],
  ] as const)('says so when the book deal asked for is missing (%s, %s, %dx%d)', async (lang, theme, w, h) => {
    const page = await open('book-missing', lang, theme, w, h);
    expect(await page.getByTestId('play-message').textContent()).toBe({ en: 'game #99 not found', zh: '未找到第 99 局' }[lang]);
    await shot(page, `book-missing-${lang}-${theme}-${w}x${h}`);
    await page.close();
  });

  const source = { vi: 'Thuận pháo 3', en: 'Same-side cannons 3', zh: '顺炮 3', 'zh-Hant': '順炮 3' } as Record<string, string>;
  it.each(everyLanguage)('lists the history with the rating and each source in the interface language (%s, %s, %dx%d)', async (lang, theme, w, h) => {
    const page = await open('history', lang, theme, w, h);
    await page.getByTestId('history-elo').waitFor();
    expect(await page.getByTestId('history-row').count()).toBe(4);
    expect(await page.getByTestId('history-row').first().getAttribute('href')).toBe('/game-review?id=1700000000004-24');
    await expect.poll(() => page.getByTestId('history-row-source').textContent()).toContain(source[lang]);
    await shot(page, `history-${lang}-${theme}-${w}x${h}`);
    await page.close();
  });
});
