// The hostile-inputs bench of user books, in chromium over the built interface: how long the page goes
// without answering while it imports files inside the import limits, how long a long game takes to open,
// how long an arrow key takes with a fork of 50,000 continuations or a 10 MB comment, and how many bytes
// opening a book and an item writes. The inputs are made here. The host's key-value store is stood in for
// by the bench itself (every kv_set is counted), so that books larger than the web view's own storage fit.
// Run from ui/: `node e2e/userBooks/bench.mjs [--quick] [--screens DIR]` (quick: smaller inputs, for a try;
// screens: photographs of the import under way and of the wide fork in the viewer instead of figures).

import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Page } from 'playwright-core';
import { build, preview } from 'vite';
import { initialBoard } from '../../board/rules/model';
import { writePackedCbl } from '../../setup/import/testWriters';
import { finishedFirstRun } from '../../shell/testing/firstRun';

const UI = new URL('../..', import.meta.url).pathname;
const CHROMIUM = { executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking'] };
const FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
const CYCLE = ['h0g2', 'h9g7', 'g2h0', 'g7h9'];

const line = (plies: number) => Array.from({ length: plies }, (_, i) => CYCLE[i % 4]).join(' ');
const pgnGame = (title: string, body: string) => `[Event "${title}"]\n[FEN "${FEN}"]\n\n${body} *\n\n`;

interface Inputs {
  games: string[];
  libraries: string[];
  alternatives: string;
  comment: string;
  long: string;
  /** What one library unpacks to, in bytes (about: its description). */
  unpacked: number;
}

/** Writes the inputs: `scale` 1 is the full size of each. */
function makeInputs(dir: string, scale: number): Inputs {
  const put = (name: string, data: string | Uint8Array) => {
    const file = join(dir, name);
    writeFileSync(file, data);
    return file;
  };
  // 5,000 games of 199 plies (995,000 moves) in 50 files
  const gameFiles = Math.max(1, Math.round(50 * scale));
  const games = Array.from({ length: gameFiles }, (_, f) =>
    put(`games-${f}.pgn`, Array.from({ length: 100 }, (_, g) => pgnGame(`Game ${f}-${g}`, line(199))).join('')),
  );
  // 1,000 copies of a compressed library of 61 KB that unpacks to 60 MB (a long description and one game)
  mkdirSync(join(dir, 'lib'), { recursive: true });
  const unpacked = Math.round(60_000_000 * Math.min(1, scale * 4));
  const library = writePackedCbl({
    name: 'Padded',
    description: 'x'.repeat(unpacked),
    games: [{ board: initialBoard(), title: 'One game', moves: [{ uci: 'h2e2', children: [{ uci: 'h9g7', children: [] }] }] }],
  });
  const libraries = Array.from({ length: Math.max(2, Math.round(1000 * scale)) }, (_, i) => put(`lib/library-${i}.cbl`, library));
  // 50,000 alternatives to one move: one 350 KB file
  const alternatives = put('alternatives.pgn', pgnGame('Alternatives', `1. h2e2 ${Array.from({ length: Math.round(50_000 * scale) }, () => '(1. b2e2)').join(' ')} h9g7`));
  // a 10 MB comment on the first move
  const comment = put('comment.pgn', pgnGame('Comment', `1. h2e2 {${'A long comment. '.repeat(Math.round(625_000 * scale))}} h9g7 2. h0g2`));
  // a game of 20,000 plies
  const long = put('long.pgn', pgnGame('Long', line(Math.round(20_000 * scale))));
  return { games, libraries, alternatives, comment, long, unpacked };
}

// ---- the page's side: a stand-in for the host's bridge, and a probe of how long the page stays busy

const PAGE_SET_UP = `
(() => {
  window.__BRENQUIST_IPC__ = {
    invoke: (name, args) => window.__benchHost(name, args ?? {}),
    listen: async () => 0,
    unlisten: async () => undefined,
  };
  const probe = { longest: 0, lag: 0, tasks: 0 };
  window.__probe = {
    reset() { probe.longest = 0; probe.lag = 0; probe.tasks = 0; },
    read() { return { ...probe }; },
  };
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) { probe.tasks++; probe.longest = Math.max(probe.longest, e.duration); }
    }).observe({ type: 'longtask', buffered: false });
  } catch {}
  let last = performance.now();
  setInterval(() => { const now = performance.now(); probe.lag = Math.max(probe.lag, now - last - 10); last = now; }, 10);
})();
`;

interface Host {
  kv: Map<string, string>;
  written: Map<string, number>;
}

async function newPage(browser: import('playwright-core').Browser, origin: string, host: Host, path = '/'): Promise<Page> {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1100, height: 800 } });
  await context.exposeBinding('__benchHost', (_source, name: string, args: Record<string, unknown>) => {
    if (name === 'kv_get') return host.kv.get(String(args.key)) ?? null;
    if (name === 'kv_set') {
      const value = String(args.value);
      host.kv.set(String(args.key), value);
      host.written.set(String(args.key), (host.written.get(String(args.key)) ?? 0) + Buffer.byteLength(value));
      return null;
    }
    if (name === 'kv_remove') {
      host.kv.delete(String(args.key));
      return null;
    }
    throw new Error(`no ${name} in the bench`);
  });
  await context.addInitScript(PAGE_SET_UP);
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.goto(`${origin}${path}`);
  await page.waitForSelector('[data-gate="app"]', { timeout: 60_000 });
  return page;
}

const probe = (page: Page) => page.evaluate(() => (window as unknown as { __probe: { read(): { longest: number; lag: number; tasks: number } } }).__probe.read());
const resetProbe = (page: Page) => page.evaluate(() => (window as unknown as { __probe: { reset(): void } }).__probe.reset());
/** Waits until the page shows an element of the test id (polled: a locator's wait can stall on a busy page). */
async function shown(page: Page, testId: string, timeoutMs = 120_000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!(await page.evaluate((id) => document.querySelector(`[data-testid="${id}"]`) !== null, testId))) {
    if (Date.now() > end) throw new Error(`no ${testId} at ${page.url()}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const trace = (what: string) => process.env.BENCH_TRACE && console.log(`  ... ${what}`);
const ms = (n: number) => `${Math.round(n)} ms`;
const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;

/** The functions that took the most time of their own in a CPU profile (a look at where the time went). */
function printProfile(profile: { nodes: Array<{ id: number; callFrame: { functionName: string; url: string; lineNumber: number } }>; samples?: number[]; timeDeltas?: number[] }) {
  const self = new Map<number, number>();
  (profile.samples ?? []).forEach((id, i) => self.set(id, (self.get(id) ?? 0) + (profile.timeDeltas?.[i] ?? 0)));
  const byName = new Map<string, number>();
  for (const node of profile.nodes) {
    const name = `${node.callFrame.functionName || '(anonymous)'} ${node.callFrame.url.split('/').pop()}:${node.callFrame.lineNumber}`;
    byName.set(name, (byName.get(name) ?? 0) + (self.get(node.id) ?? 0));
  }
  for (const [name, micros] of [...byName].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`  ${ms(micros / 1000)} ${name}`);
}

/** Imports files through "Choose files"; resolves with the book's path, the time taken and how busy the page was. */
async function importFiles(page: Page, files: string[], stopAfterMs?: number) {
  await page.goto(new URL('/add-book', page.url()).href);
  await page.waitForSelector('[data-gate="app"]', { timeout: 60_000 });
  const button = page.getByTestId('add-book-files');
  await shown(page, 'add-book-files');
  await page.waitForFunction(() => !(document.querySelector('[data-testid="add-book-files"]') as HTMLButtonElement).disabled);
  const chooser = page.waitForEvent('filechooser');
  await button.click({ timeout: 30_000 });
  await resetProbe(page);
  const profiling = process.env.BENCH_PROFILE ? await page.context().newCDPSession(page) : null;
  if (profiling) {
    await profiling.send('Profiler.enable');
    await profiling.send('Profiler.start');
  }
  const started = Date.now();
  await (await chooser).setFiles(files);
  if (stopAfterMs !== undefined) {
    // the first seconds (the files handed over and listed) apart from the reading that follows
    const first = Math.min(3000, stopAfterMs);
    await page.waitForTimeout(first);
    const start = await probe(page);
    await resetProbe(page);
    await page.waitForTimeout(stopAfterMs - first);
    const progress = await page.getByTestId('add-book-progress').innerText();
    const busy = await probe(page);
    const stopAt = Date.now();
    await page.evaluate(() => (document.querySelector('[data-testid="add-book-cancel"]') as HTMLElement).click());
    while (await page.evaluate(() => document.querySelector('[data-testid="add-book-busy"]') !== null)) await page.waitForTimeout(50);
    if (profiling) printProfile((await profiling.send('Profiler.stop')).profile);
    const reader = await page.evaluate(() => document.documentElement.dataset.importReader ?? '?');
    return { progress, start, busy, stopped: Date.now() - stopAt, took: stopAt - started, reader };
  }
  const watch = setInterval(() => {
    void page
      .evaluate(() => `${location.pathname} ${document.querySelector('[data-testid="add-book-progress"]')?.textContent ?? ''} ${document.querySelector('[data-testid="add-book-notice"]')?.textContent ?? ''}`)
      .then((s) => process.env.BENCH_TRACE && console.log(`  ... ${s}`))
      .catch(() => undefined);
  }, 5000);
  await page.waitForURL(/\/user-book\/ubook-/, { timeout: 30 * 60_000 }).finally(() => clearInterval(watch));
  await shown(page, 'user-book-header');
  const took = Date.now() - started;
  if (profiling) printProfile((await profiling.send('Profiler.stop')).profile);
  return { path: new URL(page.url()).pathname, took, busy: await probe(page) };
}

/** Opens the first item of the book shown: the time from the click to the viewer drawn. */
async function openFirstItem(page: Page): Promise<number> {
  await shown(page, 'user-book-item-row');
  const took = await page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const t0 = performance.now();
        // the row's own button opens the item (a click on the row's box reaches no handler)
        (document.querySelector('[data-testid="user-book-item-row"] button') as HTMLElement).click();
        const wait = () => {
          if (document.querySelector('[data-testid="cuc-board"]')) requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - t0)));
          else if (performance.now() - t0 > 120_000) resolve(Number.NaN); // not drawn within two minutes
          else setTimeout(wait, 16);
        };
        wait();
      }),
  );
  if (Number.isNaN(took)) throw new Error(`the item was not drawn within two minutes (${page.url()})`);
  return took;
}

/** The time from a key press to the frame after it is drawn, the worst of `times` presses. */
function keyTime(page: Page, key: string, times = 1): Promise<number> {
  return page.evaluate(
    async ({ key, times }) => {
      let worst = 0;
      for (let i = 0; i < times; i++) {
        const t0 = performance.now();
        dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        worst = Math.max(worst, performance.now() - t0);
      }
      return worst;
    },
    { key, times },
  );
}

/** Photographs the import under way and a fork of 50,000 continuations in the viewer, at two sizes. */
async function photograph(browser: import('playwright-core').Browser, origin: string, inputs: Inputs, shots: string, fresh: () => Host) {
  mkdirSync(shots, { recursive: true });
  for (const [w, h] of [[1100, 800], [800, 600]]) {
    for (const theme of ['light', 'dark'] as const) {
      const host = fresh();
      host.kv.set('theme-preference', JSON.stringify({ state: { preference: theme }, version: 0 }));
      const page = await newPage(browser, origin, host);
      await page.setViewportSize({ width: w, height: h });
      const libs = importFiles(page, inputs.libraries, 6000);
      await page.waitForTimeout(4000);
      const progress = join(shots, `import-progress-${theme}-${w}.png`);
      writeFileSync(progress, await page.screenshot());
      await libs;
      const cancelled = join(shots, `import-cancelled-${theme}-${w}.png`);
      writeFileSync(cancelled, await page.screenshot());
      await importFiles(page, [inputs.alternatives]);
      await openFirstItem(page);
      await keyTime(page, 'ArrowRight');
      await page.waitForTimeout(500);
      const viewer = join(shots, `wide-fork-${theme}-${w}.png`);
      writeFileSync(viewer, await page.screenshot());
      let branches = '';
      if (w < 900) {
        await page.evaluate(() => (document.querySelectorAll('[role="tab"]')[1] as HTMLElement).click());
        await page.waitForTimeout(300);
        await page.getByTestId('move-list-scroller').evaluate((el) => el.scrollTo({ top: 20_000 * 38 }));
        await page.waitForTimeout(300);
        branches = join(shots, `wide-fork-branches-${theme}-${w}.png`);
        writeFileSync(branches, await page.screenshot());
      }
      console.log(`screenshots: ${progress} ${cancelled} ${viewer} ${branches}`);
      await page.close();
    }
  }
}

export async function main(args: string[]): Promise<void> {
  const quick = args.includes('--quick');
  const shots = args.includes('--screens') ? args[args.indexOf('--screens') + 1] : null;
  const dir = mkdtempSync(join(tmpdir(), 'brenquist-huge-'));
  const out = join(dir, 'ui');
  try {
    const inputs = makeInputs(dir, quick ? 0.1 : 1);
    // the module runner that loads this bench sets a development mode: the interface is built as shipped
    process.env.NODE_ENV = 'production';
    await build({ root: UI, mode: 'production', configFile: join(UI, 'vite.config.ts'), logLevel: 'error', build: { outDir: out, emptyOutDir: true } });
    const server = await preview({ root: UI, configFile: join(UI, 'vite.config.ts'), logLevel: 'error', build: { outDir: out }, preview: { host: '127.0.0.1', port: 0 } });
    const origin = server.resolvedUrls!.local[0].replace(/\/$/, '');
    const browser = await chromium.launch(CHROMIUM);
    const fresh = (): Host => ({ kv: new Map([['locale-preference', JSON.stringify(finishedFirstRun('en'))]]), written: new Map() });
    try {
      if (shots) return await photograph(browser, origin, inputs, shots, fresh);
      console.log(`user books under hostile inputs${quick ? ' (quick: a tenth of each input)' : ''}; "busy" = the longest main-thread task, "lag" = the longest delay of a 10 ms timer`);

      // 1. 5,000 games / 995,000 moves, then opening the book and an item after a restart
      const host = fresh();
      let page = await newPage(browser, origin, host);
      const games = await importFiles(page, inputs.games);
      const stored = [...host.kv].filter(([k]) => k.startsWith('user-book')).reduce((s, [, v]) => s + v.length, 0);
      console.log(`import of ${inputs.games.length} files (${inputs.games.length * 100} games, ${inputs.games.length * 100 * 199} moves): ${ms(games.took)}, busy ${ms(games.busy.longest)}, lag ${ms(games.busy.lag)}; stored ${kb(stored)} in ${[...host.kv.keys()].filter((k) => k.startsWith('user-book.')).length + 1} keys`);
      // an item opened and left, then the book opened again from there (the page's history)
      host.written.clear();
      const firstOpen = await openFirstItem(page);
      await page.waitForTimeout(1000);
      const firstWrites = [...host.written.values()].reduce((a, b) => a + b, 0);
      console.log(`first opening of an item: ${ms(firstOpen)}, writes ${firstWrites} bytes (${[...host.written.keys()].join(', ') || 'no key'})`);
      host.written.clear();
      await page.evaluate(() => history.back());
      await shown(page, 'user-book-item-row');
      await page.waitForTimeout(1000);
      const bookWrites = [...host.written.values()].reduce((a, b) => a + b, 0);
      host.written.clear();
      const itemOpen = await openFirstItem(page);
      await page.waitForTimeout(1000);
      const itemWrites = [...host.written.values()].reduce((a, b) => a + b, 0);
      trace('book opened');
      console.log(`opening that book again writes ${bookWrites} bytes; opening an item of it: ${ms(itemOpen)}, writes ${itemWrites} bytes (${[...host.written.keys()].join(', ') || 'no key'})`);
      await page.close();

      // 2. 1,000 compressed libraries that unpack to 60 MB each: 20 s of it, then Cancel
      page = await newPage(browser, origin, fresh());
      const libs = await importFiles(page, inputs.libraries, 20_000);
      console.log(`import of ${inputs.libraries.length} libraries unpacking to ${Math.round(inputs.unpacked / 1e6)} MB each: after ${ms(libs.took)} "${libs.progress}"; first 3 s: busy ${ms(libs.start?.longest ?? 0)}, lag ${ms(libs.start?.lag ?? 0)}; after them: busy ${ms(libs.busy.longest)}, lag ${ms(libs.busy.lag)}; Cancel ended it in ${ms(libs.stopped ?? 0)}; read on the ${libs.reader === 'page' ? 'page' : libs.reader === 'worker' ? 'worker' : '(unknown)'}`);
      await page.close();

      // 3.-5. one game each: import, open, keys
      for (const [name, file, keys] of [
        ['50,000 alternatives to one move (350 KB)', inputs.alternatives, ['ArrowRight', 'ArrowRight', 'ArrowLeft', 'End', 'Home']],
        ['a 10 MB comment', inputs.comment, ['ArrowRight', 'ArrowRight', 'ArrowLeft', 'ArrowRight']],
        ['a 20,000-ply game', inputs.long, ['ArrowRight', 'End', 'Home', 'ArrowRight']],
      ] as const) {
        page = await newPage(browser, origin, fresh());
        const one = await importFiles(page, [file]);
        await resetProbe(page);
        const open = await openFirstItem(page);
        const times: string[] = [];
        for (const key of keys) times.push(`${key} ${ms(await keyTime(page, key))}`);
        console.log(`${name}: import ${ms(one.took)} (busy ${ms(one.busy.longest)}, lag ${ms(one.busy.lag)}); opens in ${ms(open)}; keys: ${times.join(', ')}`);
        await page.close();
      }
    } finally {
      await browser.close();
      await new Promise<void>((resolve) => server.httpServer.close(() => resolve()));
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
