// @vitest-environment node
// Browser checks of the board: the test page rendered by Debian's chromium through a Vite dev server on
// loopback. Screenshots are written to a temporary folder (printed) for a person to look at; the checks
// below cover what can be measured: skin image conformance, click mapping in real layout, sketch
// gestures with a real mouse, and the board picture keeping its pieces, in chromium and in WebKitGTK
// (the desktop host's web view, driven by webkit_page.py under one virtual display), where the move
// sounds are also played to their end.

import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';
import { screenshotDir, previewPage } from '../shell/preview';
import { startXvfb, type Xvfb } from '../shell/xvfb';

const shotDir = screenshotDir('brenquist-board-screens');
const preview = previewPage('e2e/board/index.html', { viewport: { width: 1400, height: 1000 }, deviceScaleFactor: 1 });

async function open(query: string, viewport = { width: 1400, height: 1000 }): Promise<Page> {
  const page = await preview.context.newPage();
  await page.setViewportSize(viewport);
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${preview.url}?${query}`);
  await page.waitForFunction(() => window.__demoReady === true, undefined, { timeout: 60_000 });
  expect(errors).toEqual([]);
  return page;
}

async function shot(page: Page, name: string) {
  const file = join(shotDir, `${name}.png`);
  writeFileSync(file, await page.screenshot({ fullPage: true }));
  console.log(`board screenshot: ${file}`);
}

describe('board test page in chromium', () => {
  it('every skin image has its grid at the stated pixels, and every piece its disc', async () => {
    const page = await open('scene=none');
    const { boards, pieces } = await page.evaluate(() => window.__checkSkins!());
    await page.close();
    expect(boards).toHaveLength(37);
    expect(pieces).toHaveLength(24 * 14);
    expect(boards.filter((r) => r.problems.length > 0)).toEqual([]);
    expect(pieces.filter((r) => r.problems.length > 0)).toEqual([]);
    const plain = ['pc-board-2', 'pc-board-3', 'pc-board-4', 'pc-board-5', 'pc-board-6'];

    for (const r of boards) {
      if (plain.includes(r.id)) expect(r.riverInk, r.id).toBeLessThan(100);
      else expect(r.riverInk, r.id).toBeGreaterThan(1000);
    }
    console.log(
      `skin conformance: worst grid line offset ${Math.max(...boards.map((b) => b.worstLineOffset!)).toFixed(3)} px; ` +
        `disc ${Math.min(...pieces.map((p) => p.disc!.across))}-${Math.max(...pieces.map((p) => p.disc!.across))} px`,
    );
  }, 120_000);

  it('draws several skins and both orientations with all their images', async () => {
    const page = await open('scene=skins');
    const broken = await page.evaluate(() =>
      Array.from(document.images)
        .filter((i) => !i.complete || i.naturalWidth === 0)
        .map((i) => i.src),
    );
    expect(broken).toEqual([]);
    expect(await page.locator('[data-square-piece]').count()).toBe(8 * 32);
    await shot(page, 'skins');
    await page.close();
  }, 60_000);

  it.each(['light', 'dark'])('draws markers, arrows, sketches, check and victory (%s)', async (mode) => {
    const page = await open(`scene=marks&mode=${mode}`);
    expect(await page.locator('[data-testid="board-check-banner"]').count()).toBe(1);
    expect(await page.locator('[data-testid="board-victory"]').count()).toBe(1);
    expect(await page.locator('[data-sketch-badge]').allTextContents()).toEqual(['1', '2', '3', '4']);
    await shot(page, `marks-${mode}`);
    await page.close();
  }, 60_000);

  // [query, the square at the top-left intersection, the square at the bottom-right one]
  it.each([
    ['', { col: 0, row: 9 }, { col: 8, row: 0 }],
    ['flipped=1', { col: 8, row: 0 }, { col: 0, row: 9 }],
    ['mirrored=1', { col: 8, row: 9 }, { col: 0, row: 0 }],
    ['flipped=1&mirrored=1', { col: 0, row: 0 }, { col: 8, row: 9 }],
  ])('maps clicks to squares (%s)', async (query, topLeft, bottomRight) => {
    const page = await open(`scene=interactive&${query}`);
    const box = (await page.locator('[data-testid="click-board"] > div').first().boundingBox())!;
    const cell = box.width / 9;
    // the outer margin and a point just off an intersection
    await page.mouse.click(box.x + 4, box.y + 4);
    await page.mouse.click(box.x + box.width - 4, box.y + box.height - 4);
    await page.mouse.click(box.x + cell * 4.5 + 0.3 * cell, box.y + cell * 5.5 - 0.3 * cell);
    const events = await page.evaluate(() => window.__events);
    const centre = query === '' ? { col: 4, row: 4 } : query === 'flipped=1' ? { col: 4, row: 5 } : query === 'mirrored=1' ? { col: 4, row: 4 } : { col: 4, row: 5 };
    expect(events).toEqual([
      { kind: 'click-square', ...topLeft },
      { kind: 'click-square', ...bottomRight },
      { kind: 'click-square', ...centre },
    ]);
    await page.close();
  }, 60_000);

  it('turns drags into numbered sketches, clicks into marks and removals, and a double click clears', async () => {
    const page = await open('scene=interactive');
    const board = page.locator('[data-testid="sketch-board"] > div').first();
    const box = (await board.boundingBox())!;
    const cell = box.width / 9;
    const at = (col: number, row: number) => ({ x: box.x + cell / 2 + col * cell, y: box.y + cell / 2 + (9 - row) * cell });
    const state = async () => JSON.parse((await page.locator('[data-testid="sketch-state"]').textContent())!);

    // drag from b0 to c2
    let p = at(1, 0);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    for (const [c, r] of [[1.2, 0.5], [1.7, 1.5], [2, 2]]) {
      const q = at(c, r);
      await page.mouse.move(q.x, q.y, { steps: 3 });
    }
    await page.mouse.up();
    expect((await state()).sketches).toEqual([{ from: { col: 1, row: 0 }, to: { col: 2, row: 2 } }]);

    // a drag from its badge continues from its head
    const badge = (await page.locator('[data-sketch-badge="1"]').boundingBox())!;
    await page.mouse.move(badge.x + badge.width / 2, badge.y + badge.height / 2);
    await page.mouse.down();
    p = at(4, 3);
    await page.mouse.move(p.x, p.y, { steps: 6 });
    await shot(page, 'sketch-dragging');
    await page.mouse.up();
    expect((await state()).sketches[1]).toEqual({ from: { col: 2, row: 2 }, to: { col: 4, row: 3 } });

    // a click marks a square
    p = at(6, 6);
    await page.mouse.click(p.x, p.y);
    expect((await state()).marks).toEqual([{ col: 6, row: 6 }]);
    await shot(page, 'sketch-interactive');

    // a click on the first badge removes that sketch, the other is renumbered
    const b1 = (await page.locator('[data-sketch-badge="1"]').boundingBox())!;
    await page.mouse.click(b1.x + b1.width / 2, b1.y + b1.height / 2);
    const s = await state();
    expect(s.sketches).toEqual([{ from: { col: 2, row: 2 }, to: { col: 4, row: 3 } }]);
    expect(await page.locator('[data-sketch-badge]').allTextContents()).toEqual(['1']);

    // a double click clears sketches and marks
    await page.waitForTimeout(500);
    p = at(0, 5);
    await page.mouse.dblclick(p.x, p.y);
    expect(await state()).toEqual({ sketches: [], marks: [] });
    await page.close();
  }, 60_000);

  interface PictureReport {
    width: number;
    height: number;
    pad: number;
    pieceSamples: number[];
  }

  /** The card is the 300 px board with its padding, drawn at twice the size, and shows its pieces. */
  function expectWholePicture(pic: PictureReport) {
    expect(pic.pad).toBeGreaterThan(0);
    expect(pic.width).toBe((300 + 2 * pic.pad) * 2);
    expect(Math.abs(pic.height - (3000 / 9 + 2 * pic.pad) * 2)).toBeLessThanOrEqual(1);
    for (const n of pic.pieceSamples) expect(n).toBeGreaterThan(3);
  }

  it('makes a board picture that keeps its pieces', async () => {
    const page = await open('scene=share');
    await page.waitForFunction(() => document.querySelector('[data-testid="card-ready"]')?.textContent === 'true');
    const pic = await page.evaluate(() => window.__makePicture!());
    expectWholePicture(pic);
    const file = join(shotDir, 'board-picture.png');
    writeFileSync(file, Buffer.from(pic.dataUrl.split(',')[1], 'base64'));
    console.log(`board picture: ${file}`);
    await page.close();
  }, 60_000);

  // one virtual display for the file's WebKitGTK runs, started by the first
  let xvfb: Promise<Xvfb | undefined> | undefined;
  afterAll(async () => (await xvfb)?.stop());

  /** Runs a page function in WebKitGTK under a virtual display and returns its report. */
  async function inWebKit(query: string, ready: string, call: string, pngOut?: string): Promise<unknown> {
    xvfb ??= startXvfb();
    const display = (await xvfb)?.display;
    if (!display) throw new Error('Xvfb did not start');
    const args = [join(__dirname, 'webkit_page.py'), `${preview.url}?${query}`, ready, call, ...(pngOut ? [pngOut] : [])];
    const { stdout } = await promisify(execFile)('/usr/bin/python3', args, { timeout: 90_000, env: { ...process.env, DISPLAY: display } });
    return JSON.parse(stdout.trim().split('\n').at(-1)!);
  }

  // WebKit paints asynchronously decoded images as empty: the first picture of a page once came out
  // without its board and pieces there, while chromium drew them.
  it('makes a first board picture with its pieces in WebKitGTK', async () => {
    const file = join(shotDir, 'board-picture-webkit.png');
    const ready = `document.querySelector('[data-testid="card-ready"]')?.textContent === 'true'`;
    expectWholePicture((await inWebKit('scene=share', ready, '__makePicture', file)) as PictureReport);
    console.log(`board picture in WebKitGTK: ${file}`);
  }, 120_000);

  it('plays every move sound to its end in WebKitGTK', async () => {
    expect(await inWebKit('scene=none', 'window.__demoReady === true', '__playSounds')).toEqual({
      move: 'ended 0.133',
      capture: 'ended 0.204',
      check: 'ended 0.359',
      checkmate: 'ended 0.390',
    });
  }, 120_000);
});
