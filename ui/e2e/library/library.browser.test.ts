// @vitest-environment node
// The library screens in a real browser (the built interface on loopback, Debian's chromium): the home
// tab with its continue-reading row, the catalogue tab, the series list with the last visited game of
// volume 2, a book with section tabs, and the book guide opening by itself on a first visit. Every
// screen is photographed at two sizes, light and dark, in English and another language (written to a
// temporary folder for a person to look at).

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pageErrors, servedInterface, settled } from '../shell/harness';
import { screenshotDir } from '../shell/preview';
import { finishedFirstRun } from '../../shell/testing/firstRun';

const shotDir = screenshotDir('brenquist-library-screens');
const WIDE = { width: 1100, height: 800 };
const SMALL = { width: 800, height: 600 };
const SHA = 'sat-pha:sha-zhao-da-quan';

const app = servedInterface();

interface Seed {
  lang: 'en' | 'vi' | 'zh' | 'zh-Hant';
  theme: 'light' | 'dark';
  seenGuides?: string[];
  visits?: Record<string, { itemBookKey: string; itemId: number }>;
  recent?: { catalogKey: string; itemBookKey: string; itemId: number };
  /** Training records: key → [status, due in days from now (negative: overdue)]. */
  records?: Record<string, ['solved' | 'mastered', number]>;
}

const DAY = 86_400_000;
function trainingRecords(records: Seed['records'] = {}) {
  const now = Date.now();
  return Object.fromEntries(
    Object.entries(records).map(([key, [status, days]]) => [
      key,
      { status, attempts: 1, bestMistakes: 0, lastMistakes: 0, lastHints: 0, solvedAt: now - DAY, srs: { reps: 1, intervalDays: 1, ease: 2.5, dueAt: now + days * DAY } },
    ]),
  );
}

/** 150 problems due: the badge reads "99+". */
const MANY_DUE = Object.fromEntries(Array.from({ length: 150 }, (_, i) => [`sat-pha:lien-tuong-sat:${i + 1}`, ['solved', -1]])) as Seed['records'];

/** A fresh page whose stored state is `seed`, opened at `path`. */
async function open(path: string, seed: Seed, viewport = WIDE): Promise<Page> {
  const entries: Record<string, unknown> = {
    'locale-preference': finishedFirstRun(seed.lang),
    'theme-preference': { state: { preference: seed.theme }, version: 0 },
    onboarding: { state: { seenBookGuides: Object.fromEntries((seed.seenGuides ?? []).map((k) => [k, true])) }, version: 0 },
    'catalog-last-visit': {
      state: { lastByCatalog: seed.visits ?? {}, recentVisit: seed.recent ? { ...seed.recent, visitedAt: 1 } : null },
      version: 0,
    },
    'training-progress': { state: { records: trainingRecords(seed.records) }, version: 0 },
  };
  return app.open(path, entries, viewport);
}

async function shot(page: Page, name: string) {
  await settled(page);
  const file = join(shotDir, `${name}.png`);
  writeFileSync(file, await page.screenshot());
  console.log(`library screenshot: ${file}`);
}

const stored = (page: Page, key: string) =>
  page.evaluate((k) => JSON.parse(localStorage.getItem(`brenquist\\${k}`) ?? 'null'), key);

/** The visited row lies wholly inside the list's visible part. */
const visitedInView = (page: Page) =>
  page.evaluate(() => {
    const list = document.querySelector('[data-testid="catalog-list"]')!.getBoundingClientRect();
    const row = document.querySelector('[data-visited="true"]')!.getBoundingClientRect();
    return row.top >= list.top && row.bottom <= list.bottom;
  });

const noErrors = (page: Page) => expect(pageErrors(page)).toEqual([]);

describe('library screens in chromium', () => {
  const recent = { catalogKey: 'qtb', itemBookKey: 'qtb:2', itemId: 3 };
  it.each([
    ['home-en-light-1100', { lang: 'en', theme: 'light', recent, records: { ...MANY_DUE, 'qtb:2:1': ['solved', 3] } }, WIDE],
    ['home-zh-dark-800', { lang: 'zh', theme: 'dark', recent }, SMALL],
  ] as const)('home: continue reading the last game, the tools (%s)', async (name, seed, viewport) => {
    const page = await open('/', seed as Seed, viewport);
    const row = page.getByTestId('home-continue-row');
    await row.waitFor();
    expect(await row.getAttribute('href')).toBe('/book/qtb-2/3');
    expect(await page.locator('[data-testid^="home-tool-"]').count()).toBe(5);
    const badge = seed.lang === 'en' ? '99+' : null;
    await expect.poll(async () => ((await page.getByTestId('review-badge').count()) ? page.getByTestId('review-badge').textContent() : null)).toBe(badge);
    if (badge) expect(await row.getAttribute('aria-label')).toContain('Solved 1/13');
    await shot(page, name);
    noErrors(page);
    await page.close();
  });

  it('home without a visit: no continue-reading row', async () => {
    const page = await open('/', { lang: 'en', theme: 'light' });
    await page.getByTestId('home-tool-review').waitFor();
    expect(await page.getByTestId('home-continue').count()).toBe(0);
    await page.close();
  });

  it.each([
    ['library-en-dark-1100', { lang: 'en', theme: 'dark' }, WIDE],
    ['library-vi-light-800', { lang: 'vi', theme: 'light' }, SMALL],
  ] as const)('catalogue tab: five sections, the classic manuals with the series (%s)', async (name, seed, viewport) => {
    const page = await open('/library', seed, viewport);
    await page.getByTestId('library-sections').waitFor();
    expect(await page.locator('[data-testid="library-sections"] [role="tab"]').count()).toBe(5);
    expect(await page.locator('[data-testid^="library-entry-"]').count()).toBe(3);
    await shot(page, `${name}-first`);
    await page.getByTestId('library-sections-4').click();
    await page.getByTestId('library-entry-series:qtb').waitFor();
    expect(await page.getByTestId('library-entry-series:qtb').getAttribute('href')).toBe('/book/qtb');
    await shot(page, `${name}-co-pho`);
    noErrors(page);
    await page.close();
  });

  const visits = { qtb: { itemBookKey: 'qtb:2', itemId: 3 } };
  // volume 2: game 1 solved, 2 mastered, 4 due; volume 1 game 2 solved (ids repeat across volumes)
  const records: Seed['records'] = { 'qtb:2:1': ['solved', 3], 'qtb:2:2': ['mastered', 9], 'qtb:2:4': ['solved', -1], 'qtb:1:2': ['solved', 2] };
  it.each([
    ['series-en-light-1100', { lang: 'en', theme: 'light', visits, records }, WIDE],
    ['series-zh-Hant-dark-800', { lang: 'zh-Hant', theme: 'dark', visits, records }, SMALL],
  ] as const)('series: five volumes, the last visit of volume 2 open and marked alone; a row opens its own volume (%s)', async (name, seed, viewport) => {
    const page = await open('/book/qtb', seed as Seed, viewport);
    await page.locator('[data-visited="true"]').waitFor();
    expect(await page.getByTestId('catalog-group').count()).toBe(5);
    expect(await page.locator('[data-visited="true"]').count()).toBe(1);
    expect(await page.locator('[data-visited="true"]').getAttribute('data-row-key')).toBe('qtb:2:3');
    expect(await page.locator('[data-group-key="2"]').getAttribute('aria-expanded')).toBe('true');
    // the list scrolls to the visited row when the page is idle
    await expect.poll(() => visitedInView(page)).toBe(true);
    // the marks and the progress follow the training records, read back on their own
    const marks = () => page.locator('[data-group-key="2"] ~ [data-testid="catalog-row"]').evaluateAll((rows) =>
      rows.slice(0, 4).map((r) => r.querySelector('[data-testid="row-mark"]')?.getAttribute('data-status') ?? null),
    );
    await expect.poll(marks).toEqual(['solved', 'mastered', null, 'due']);
    if (seed.lang === 'en') await expect.poll(() => page.getByTestId('book-progress').textContent()).toBe('Solved 4/1701 due for review');
    await shot(page, name);
    noErrors(page);
    if (name.startsWith('series-en')) {
      await page.locator('[data-row-key="qtb:2:5"]').click();
      await page.waitForURL(/\/book\/qtb-2\/5$/);
      const visit = await stored(page, 'catalog-last-visit');
      expect(visit.state.lastByCatalog.qtb).toEqual({ itemBookKey: 'qtb:2', itemId: 5 });
      expect(visit.state.recentVisit).toMatchObject({ catalogKey: 'qtb', itemBookKey: 'qtb:2', itemId: 5 });
    }
    await page.close();
  });

  // qtb:5-6 game 18 has no record yet; 17 and 19 have
  const notPrepared = { qtb: { itemBookKey: 'qtb:5-6', itemId: 18 } };
  it.each([
    ['not-prepared-en-light-1100', { lang: 'en', theme: 'light', visits: notPrepared }, WIDE],
    ['not-prepared-vi-dark-800', { lang: 'vi', theme: 'dark', visits: notPrepared }, SMALL],
  ] as const)('a game not prepared yet is listed dimmed, says so and does not open (%s)', async (name, seed, viewport) => {
    const page = await open('/book/qtb', seed as Seed, viewport);
    await page.locator('[data-visited="true"]').waitFor();
    const row = (id: number) => page.locator(`[data-row-key="qtb:5-6:${id}"]`);
    expect(await row(18).getAttribute('aria-disabled')).toBe('true');
    expect(await row(18).evaluate((el) => [el.tagName, getComputedStyle(el).opacity])).toEqual(['DIV', '0.4']);
    expect(await row(18).textContent()).toContain(seed.lang === 'en' ? 'No data yet' : 'Chưa có dữ liệu');
    expect(await row(17).evaluate((el) => [el.tagName, getComputedStyle(el).opacity])).toEqual(['A', '1']);
    await shot(page, name);
    await row(18).click();
    expect(new URL(page.url()).pathname).toBe('/book/qtb');
    noErrors(page);
    await page.close();
  });

  it('a book with section tabs: the guide opens itself once, walked to its end, then the tab of the last visit', async () => {
    // first visit in Chinese: the guide, walked to its end
    const page = await open(`/book/sat-pha-sha-zhao-da-quan`, { lang: 'zh', theme: 'dark', visits: { [SHA]: { itemBookKey: SHA, itemId: 700 } } }, SMALL);
    await page.getByTestId('screen-book-guide').waitFor();
    await shot(page, 'guide-zh-dark-800-first');
    for (let slide = 1; slide < 6; slide++) {
      await page.getByTestId('guide-next').click();
      await expect.poll(() => page.getByTestId('screen-book-guide').getAttribute('data-slide')).toBe(String(slide));
    }
    expect(await page.getByTestId('guide-skip').isVisible()).toBe(false);
    await shot(page, 'guide-zh-dark-800-last');
    await page.getByTestId('guide-next').click();
    await page.getByTestId('book-sections').waitFor();
    expect(new URL(page.url()).pathname).toBe('/book/sat-pha-sha-zhao-da-quan');
    expect((await stored(page, 'onboarding')).state.seenBookGuides).toEqual({ [SHA]: true });
    // item 700 sits in the third section
    expect(await page.getByTestId('book-sections-2').getAttribute('aria-selected')).toBe('true');
    await page.locator('[data-visited="true"]').waitFor();
    // the list scrolls to the visited row when the page is idle
    await expect.poll(() => visitedInView(page)).toBe(true);
    await shot(page, 'tabs-zh-dark-800');
    // a reload does not bring the guide back
    await page.reload();
    await page.getByTestId('book-sections').waitFor();
    expect(await page.getByTestId('screen-book-guide').count()).toBe(0);
    noErrors(page);
    await page.close();
  });

  it('a book with section tabs: the guide skipped in English, then its first tab; the header button opens the guide again', async () => {
    const en = await open(`/book/sat-pha-sha-zhao-da-quan`, { lang: 'en', theme: 'light' }, WIDE);
    await en.getByTestId('guide-skip').waitFor();
    await shot(en, 'guide-en-light-1100');
    await en.getByTestId('guide-skip').click();
    await en.getByTestId('book-sections').waitFor();
    expect(await en.getByTestId('book-sections-0').getAttribute('aria-selected')).toBe('true');
    expect(await en.locator('[data-testid="book-sections"] [role="tab"]').count()).toBe(4);
    await en.getByTestId('catalog-group').first().click();
    await shot(en, 'tabs-en-light-1100');
    // the header button opens the guide again
    await en.getByTestId('book-guide-button').click();
    await en.getByTestId('screen-book-guide').waitFor();
    noErrors(en);
    await en.close();
  });

  it('a book of chapters without tabs', async () => {
    const vkr = await open('/book/vkr', { lang: 'en', theme: 'dark' }, WIDE);
    await vkr.getByTestId('catalog-group').first().waitFor();
    expect(await vkr.getByTestId('catalog-group').count()).toBe(6);
    expect(await vkr.getByTestId('book-sections').count()).toBe(0);
    await shot(vkr, 'vkr-en-dark-1100');
    await vkr.close();
  });

  it('a single-chapter book, drawn in a window of rows that follows the view', async () => {
    const single = await open('/book/bai-ju-xiang-qi-pu', { lang: 'vi', theme: 'light' }, SMALL);
    await single.getByTestId('catalog-row').first().waitFor();
    expect(await single.getByTestId('catalog-group').count()).toBe(0);
    await shot(single, 'single-vi-light-800');
    // drawn in a window of screens that follows the view, down to the last of its 105 games
    expect(await single.getByTestId('catalog-row').count()).toBeLessThan(105);
    await expect
      .poll(async () => {
        await single.getByTestId('catalog-list').evaluate((el) => el.scrollTo(0, el.scrollHeight));
        return single.getByTestId('catalog-row').last().locator('span').first().textContent();
      })
      .toBe('105');
    expect(await single.getByTestId('catalog-row').count()).toBeLessThan(105);
    // and back up to the first, the rows at the end dropped again
    await single.getByTestId('catalog-list').evaluate((el) => el.scrollTo(0, 0));
    await expect.poll(() => single.getByTestId('catalog-row').first().locator('span').first().textContent()).toBe('1');
    expect(await single.getByTestId('catalog-row').last().locator('span').first().textContent()).not.toBe('105');
    await single.close();
  });

  it('a segment that names no book', async () => {
    const missing = await open('/book/qtb-7', { lang: 'en', theme: 'light' }, SMALL);
    await missing.getByTestId('book-not-found').waitFor();
    expect(await missing.getByTestId('book-not-found').textContent()).toBe('Book "qtb-7" not found');
    await missing.close();
  });
});
