// @vitest-environment node
// The position editor and the saved positions in a real browser: a position set up by hand, saved into a
// nested group, shown under that group, played from, and opened again for editing.

import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { pageErrors, servedInterface, skipFirstRun } from '../shell/harness';
import { screenshotDir } from '../shell/preview';
import { finishedFirstRun } from '../../shell/testing/firstRun';

const shotDir = screenshotDir('brenquist-setup-screens');
const OPENING = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR';

const app = servedInterface();
let page: Page;

beforeAll(async () => {
  page = app.context.pages()[0] ?? (await app.context.newPage());
  await skipFirstRun(page);
});

const square = (col: number, row: number) => page.locator(`[data-square="${col},${row}"]`);
/** The board takes clicks on its layer; a square's button only names it. */
async function press(col: number, row: number) {
  const box = await square(col, row).boundingBox();
  if (!box) throw new Error(`square ${col},${row} is not shown`);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}
const dialogField = () => page.getByRole('dialog').locator('input[type=text]').first();

describe('set up, save in a nested group, play', () => {
  it('creates a group and a subgroup on the saved-positions screen', async () => {
    await page.goto(`${app.origin}/saved-positions`);
    await page.getByTestId('saved-empty').waitFor();
    await page.getByTestId('add-group').click();
    await dialogField().fill('Endgames');
    await page.getByTestId('modal-primary').click();
    await page.locator('[data-testid=saved-section]', { hasText: 'Endgames' }).getByTestId('add-subgroup').click();
    await expect.poll(() => page.getByRole('dialog').textContent()).toContain('Inside “Endgames”');
    await dialogField().fill('Rook endings');
    await page.getByTestId('modal-primary').click();
    const outer = page.locator('[data-testid=saved-section]').first();
    await expect.poll(() => outer.locator('[data-testid=saved-section]').count()).toBe(1);
    expect(await page.getByTestId('saved-empty').count()).toBe(0);
    expect(await page.locator('[data-testid=saved-section][data-group=""]').count()).toBe(0); // no Ungrouped card
  });

  it('sets up a position by hand and saves it into the subgroup', async () => {
    await page.goto(`${app.origin}/board-setup`);
    await page.getByTestId('screen-board-setup').waitFor();
    await page.getByTestId('setup-play').click();
    await expect.poll(() => page.getByTestId('setup-message').getAttribute('data-code')).toBe('kings_facing');
    // a Black advisor point is refused for a Red advisor
    await page.getByTestId('tray-red-S').click();
    await press(4, 8);
    await expect.poll(() => page.getByTestId('setup-message').getAttribute('data-code')).toBe('advisor_wrong_side');
    await press(4, 1);
    await page.getByTestId('tray-red-X').click();
    await press(0, 0);
    await expect.poll(() => page.getByTestId('setup-message').count()).toBe(0);
    await page.getByTestId('setup-save').click();
    await page.getByTestId('save-name').fill('  Rook and advisor  ');
    await page.getByRole('radio', { name: 'Rook endings' }).click();
    await page.getByTestId('modal-primary').click();
    await page.getByTestId('save-modal').waitFor({ state: 'detached' });
    await expect.poll(() => page.getByTestId('setup-save').textContent()).toBe('Update saved position');
    const stored = JSON.parse((await page.evaluate(() => window.localStorage.getItem('brenquist\\saved-positions')))!);
    expect(stored.version).toBe(4);
    expect(stored.state.positions[0]).toMatchObject({ title: 'Rook and advisor', fen: '4k4/9/9/9/9/9/9/9/4A4/R3K4 w - - 0 1' });
  });

  it('shows it under the subgroup and plays from it', async () => {
    await page.goto(`${app.origin}/saved-positions`);
    const inner = page.locator('[data-testid=saved-section] [data-testid=saved-section]');
    await inner.getByTestId('saved-position-row').waitFor();
    expect(await inner.getByTestId('saved-position-row').textContent()).toContain('Rook and advisor');
    await inner.getByTestId('saved-play').click();
    await page.waitForURL(/\/play\?/);
    const params = new URL(page.url()).searchParams;
    expect(params.get('fen')).toBe('4k4/9/9/9/9/9/9/9/4A4/R3K4 w - - 0 1');
    expect(params.get('title')).toBe('Rook and advisor');
  });

  it('opens it again in the editor, linked, with its pieces', async () => {
    await page.goto(`${app.origin}/saved-positions`);
    await page.getByTestId('saved-position-row').locator('button').first().click();
    await page.waitForURL(/\/board-setup\?id=pos-/);
    await expect.poll(() => page.getByTestId('setup-save').textContent()).toBe('Update saved position');
    expect(await square(0, 0).getAttribute('aria-label')).toMatch(/Rook/);
  });

  it('plays from the editor and comes back with Back to the same position, still linked', async () => {
    await page.getByTestId('tray-red-P').click(); // a cannon
    await press(2, 6);
    await page.getByTestId('setup-play').click();
    await page.waitForURL(/\/play\?/);
    await page.getByTestId('stack-back').click();
    await page.waitForURL(/\/board-setup\?id=pos-/);
    await expect.poll(() => page.getByTestId('screen-board-setup').getAttribute('data-placement')).toBe('4k4/9/9/2C6/9/9/9/9/4A4/R3K4');
    expect(await page.getByTestId('setup-save').textContent()).toBe('Update saved position');
  });
});

describe('back in the editor after play, in both themes and sizes', () => {
  it.each([
    [{ width: 1100, height: 800 }, 'light', 'vi'],
    [{ width: 800, height: 600 }, 'dark', 'zh'],
  ])('%o %s %s: the position handed on is shown again', async (viewport, theme, lang) => {
    const p = await app.open(
      '/board-setup',
      { 'locale-preference': finishedFirstRun(lang), 'theme-preference': { state: { preference: theme }, version: 0 } },
      viewport,
    );
    await p.getByTestId('screen-board-setup').waitFor();
    await p.getByTestId('tool-reset').click();
    await p.getByTestId('tool-flip').click();
    await p.getByTestId('setup-play').click();
    await p.waitForURL(/\/play\?/);
    await p.getByTestId('stack-back').click();
    await p.waitForURL(/\/board-setup$/);
    await expect.poll(() => p.getByTestId('screen-board-setup').getAttribute('data-placement')).toBe(OPENING);
    expect(await p.getByTestId('tool-flip').getAttribute('aria-pressed')).toBe('true');
    await p.screenshot({ path: join(shotDir, `editor-back-${viewport.width}-${theme}-${lang}.png`) });
    expect(pageErrors(p)).toEqual([]);
    await p.close();
  });
});

describe('a save whose write fails, tried again with "New group"', () => {
  it.each([
    [{ width: 1100, height: 800 }, 'light', 'vi'],
    [{ width: 800, height: 600 }, 'dark', 'zh'],
  ])('%o %s %s: the failure is shown and the group is made once', async (viewport, theme, lang) => {
    const p = await app.open(
      '/board-setup',
      { 'locale-preference': finishedFirstRun(lang), 'theme-preference': { state: { preference: theme }, version: 0 } },
      viewport,
      // the saved positions cannot be written: the browser's storage is full for them
      async (page) => {
        await page.addInitScript(() => {
          const set = Storage.prototype.setItem;
          Storage.prototype.setItem = function (key: string, value: string) {
            if (key.endsWith('saved-positions')) throw new DOMException('full', 'QuotaExceededError');
            set.call(this, key, value);
          };
        });
      },
    );
    await p.getByTestId('screen-board-setup').waitFor();
    await p.getByTestId('tool-reset').click();
    await p.getByTestId('setup-save').click();
    await p.getByTestId('save-name').fill('Khai cuộc');
    await p.getByTestId('group-pick-new').click();
    await p.getByTestId('group-pick-new-name').fill('Tàn cục');
    for (let i = 0; i < 2; i++) {
      await p.getByTestId('modal-primary').click();
      await p.getByTestId('save-failed').waitFor();
    }
    const rows = p.getByRole('radiogroup').getByRole('radio');
    await expect.poll(() => rows.allTextContents()).toHaveLength(3); // Ungrouped, the new group, New group
    expect(await p.getByRole('radio', { name: 'Tàn cục' }).getAttribute('aria-checked')).toBe('true');
    await p.screenshot({ path: join(shotDir, `save-failed-${viewport.width}-${theme}-${lang}.png`) });
    await p.close();
  });
});
