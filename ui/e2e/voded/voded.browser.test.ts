// @vitest-environment node
// The opening-database screens in a real browser (the built interface on loopback, Debian's chromium):
// the openings tab → a family → a session paged by chapter → a game in the study viewer, the next game
// "not yet prepared" (404), the remembered family, session and game, and a slug that names no family.
// Every screen is photographed at two sizes, light and dark, in English and other languages (written to a
// temporary folder for a person to look at). The data server is played by the page's request routing.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { encryptDataPayload } from '../../books/cdn/payload';
import { FORK_ITEM } from '../../books/study/__fixtures__/forkItem';
import { pageErrors, servedInterface, settled } from '../shell/harness';
import { screenshotDir } from '../shell/preview';
import { finishedFirstRun } from '../../shell/testing/firstRun';

const shotDir = screenshotDir('brenquist-voded-screens');
const WIDE = { width: 1100, height: 800 };
const SMALL = { width: 800, height: 600 };

const app = servedInterface();

interface Seed {
  lang: 'en' | 'vi' | 'zh' | 'zh-Hant';
  theme: 'light' | 'dark';
  visits?: { lastOpeningSlug?: string | null; lastSessionByOpening?: Record<string, number>; lastBySession?: Record<string, { itemId: number }> };
}

/** Games the routed "server" has: thuan-phao s03 game 13 only; every other game answers 404. */
async function routeData(page: Page, requests: string[]) {
  const body = Buffer.from(encryptDataPayload(JSON.stringify({ ...FORK_ITEM, id: 13 })));
  await page.route('**/data/voded/**', (route) => {
    const url = new URL(route.request().url());
    requests.push(url.pathname + url.search);
    const headers = { 'access-control-allow-origin': '*' };
    if (url.pathname.endsWith('/voded/thuan-phao/s03/bai-013.enc')) return route.fulfill({ status: 200, body, headers });
    return route.fulfill({ status: 404, body: 'not found', headers });
  });
}

async function open(path: string, seed: Seed, viewport = WIDE, requests: string[] = []): Promise<Page> {
  const entries: Record<string, unknown> = {
    'locale-preference': finishedFirstRun(seed.lang),
    'theme-preference': { state: { preference: seed.theme }, version: 0 },
    'voded-last-visit': { state: { lastOpeningSlug: null, lastSessionByOpening: {}, lastBySession: {}, ...seed.visits }, version: 0 },
  };
  return app.open(path, entries, viewport, (page) => routeData(page, requests));
}

async function shot(page: Page, name: string) {
  await settled(page);
  const file = join(shotDir, `${name}.png`);
  writeFileSync(file, await page.screenshot());
  console.log(`voded screenshot: ${file}`);
}

const stored = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('brenquist\\voded-last-visit') ?? 'null'));
const noErrors = (page: Page) => expect(pageErrors(page)).toEqual([]);

/** The current row lies wholly inside the list's visible part. */
const currentInView = (page: Page, list: string) =>
  page.evaluate((testId) => {
    const box = document.querySelector(`[data-testid="${testId}"]`)!.getBoundingClientRect();
    const row = document.querySelector('[data-current="true"]')!.getBoundingClientRect();
    return row.top >= box.top && row.bottom <= box.bottom;
  }, list);

describe('opening database in chromium', () => {
  it('walks from the openings tab to a game; the next game is not prepared yet', async () => {
    const requests: string[] = [];
    const page = await open('/voded', { lang: 'en', theme: 'light' }, WIDE, requests);
    await page.getByTestId('voded-family-thuan-phao').waitFor();
    expect(await page.locator('[data-testid^="voded-family-"]').count()).toBe(9);
    expect(await page.getByTestId('voded-family-thuan-phao').textContent()).toContain('8 lines · 3751 games');
    await shot(page, 'openings-en-light-1100');

    await page.getByTestId('voded-family-thuan-phao').click();
    await page.getByTestId('voded-session-3').waitFor();
    expect(await page.locator('[data-testid^="voded-session-"]').count()).toBe(8);
    await shot(page, 'family-en-light-1100');

    await page.getByTestId('voded-session-3').click();
    await page.getByTestId('voded-game-1').waitFor();
    expect(await page.getByTestId('voded-page-label').textContent()).toBe('Chapter 1 / 32');
    expect(await page.getByTestId('voded-prev-chapter').isDisabled()).toBe(true);
    expect(await page.locator('[data-testid^="voded-game-"]').count()).toBe(12);
    await page.getByTestId('voded-next-chapter').click();
    await page.getByTestId('voded-game-13').waitFor();
    expect(await page.getByTestId('voded-game-13').textContent()).toContain('Game 1');
    await shot(page, 'session-en-light-1100');

    await page.getByTestId('voded-game-13').click();
    await page.waitForURL(/\/voded\/thuan-phao\/3\/13$/);
    await page.getByTestId('pager-next').waitFor();
    expect(requests).toContain('/data/voded/thuan-phao/s03/bai-013.enc?v=1');
    await shot(page, 'game-en-light-1100');
    expect((await stored(page)).state).toEqual({
      lastOpeningSlug: 'thuan-phao',
      lastSessionByOpening: { 'thuan-phao': 3 },
      lastBySession: { 'thuan-phao:3': { itemId: 13 } },
    });

    // game 14 is not on the server: the same screen says so
    await page.getByTestId('pager-next').click();
    await page.waitForURL(/\/voded\/thuan-phao\/3\/14$/);
    await expect.poll(() => page.getByTestId('voded-message').textContent()).toBe('This game is still being prepared. Please try again later.');
    await shot(page, 'game-missing-en-light-1100');
    // the player can move on from there, and back to the game the server has
    await page.getByTestId('pager-prev').click();
    await page.waitForURL(/\/voded\/thuan-phao\/3\/13$/);
    // the missing game's screen has a pager too: wait for the game itself, not just a pager
    await expect.poll(() => page.getByTestId('voded-message').count()).toBe(0);
    await page.getByTestId('pager-next').waitFor();
    noErrors(page);
    await page.close();
  });

  // Each screen opens where the player left off: [name, seed, viewport], in the other languages, dark and light.
  const visits = { lastOpeningSlug: 'tien-nhan-chi-lo', lastSessionByOpening: { 'tien-nhan-chi-lo': 21 }, lastBySession: { 'thuan-phao:3': { itemId: 30 } } };
  const leftOff = [
    ['zh-dark-800', { lang: 'zh', theme: 'dark', visits }, SMALL],
    ['vi-light-800', { lang: 'vi', theme: 'light', visits }, SMALL],
    ['zh-Hant-dark-1100', { lang: 'zh-Hant', theme: 'dark', visits }, WIDE],
  ] as const;

  it.each(leftOff)('the openings list opens at the family of the last visit (%s)', async (name, seed, viewport) => {
    const page = await open('/voded', seed, viewport);
    await page.locator('[data-current="true"]').waitFor();
    expect(await page.locator('[data-current="true"]').getAttribute('data-row')).toBe('tien-nhan-chi-lo');
    await expect.poll(() => currentInView(page, 'voded-list')).toBe(true);
    await shot(page, `openings-${name}`);
    noErrors(page);
    await page.close();
  });

  it.each(leftOff)('a family opens at its session of the last visit (%s)', async (name, seed, viewport) => {
    const family = await open('/voded/tien-nhan-chi-lo', seed, viewport);
    await family.locator('[data-current="true"]').waitFor();
    expect(await family.locator('[data-current="true"]').getAttribute('data-row')).toBe('21');
    await expect.poll(() => currentInView(family, 'screen-voded-family-list')).toBe(true);
    await shot(family, `family-${name}`);
    noErrors(family);
    await family.close();
  });

  it.each(leftOff)('a session opens at the chapter and game of the last visit (%s)', async (name, seed, viewport) => {
    const session = await open('/voded/thuan-phao/3', seed, viewport);
    await session.locator('[data-current="true"]').waitFor();
    // game 30 is the sixth of chapter 3
    expect(await session.locator('[data-current="true"]').getAttribute('data-row')).toBe('30');
    expect(await session.getByTestId('voded-game-30').textContent()).toContain('6');
    await expect.poll(() => currentInView(session, 'screen-voded-session-list')).toBe(true);
    await shot(session, `session-${name}`);
    noErrors(session);
    await session.close();
  });

  it.each([
    // thuan-phao s03 has 210 of its 382 games: chapter 18 holds 205-216
    ['not-prepared-en-light-1100', { lang: 'en', theme: 'light', visits: { lastBySession: { 'thuan-phao:3': { itemId: 210 } } } }, WIDE],
    ['not-prepared-zh-Hant-dark-800', { lang: 'zh-Hant', theme: 'dark', visits: { lastBySession: { 'thuan-phao:3': { itemId: 210 } } } }, SMALL],
  ] as const)('lists the games the server does not have yet dimmed, without a link (%s)', async (name, seed, viewport) => {
    const page = await open('/voded/thuan-phao/3', seed, viewport);
    await page.getByTestId('voded-game-210').waitFor();
    expect(await page.getByTestId('voded-page-label').textContent()).toContain('18');
    const tagAndOpacity = (id: number) => page.getByTestId(`voded-game-${id}`).evaluate((el) => [el.tagName, getComputedStyle(el).opacity]);
    expect(await tagAndOpacity(210)).toEqual(['A', '1']);
    expect(await tagAndOpacity(211)).toEqual(['DIV', '0.4']);
    expect(await page.getByTestId('voded-game-216').getAttribute('aria-disabled')).toBe('true');
    expect(await page.getByTestId('voded-game-211').textContent()).toContain(seed.lang === 'en' ? 'No data yet' : '尚無資料');
    await shot(page, `session-${name}`);
    await page.getByTestId('voded-game-211').click();
    expect(new URL(page.url()).pathname).toBe('/voded/thuan-phao/3');
    noErrors(page);
    await page.close();
  });

  it.each(['/voded/constructor', '/voded/__proto__/1', '/voded/thuan-phao/1.5', '/voded/thuan-phao/3/0'])(
    'finds no family for an unknown or inherited name and no game for a bad number: %s',
    async (path) => {
      const page = await open(path, { lang: 'en', theme: 'dark' }, SMALL);
      await expect.poll(() => page.getByTestId('voded-message').textContent()).toBe('Not found');
      if (path === '/voded/constructor') await shot(page, 'not-found-en-dark-800');
      noErrors(page);
      await page.close();
    },
  );
});
