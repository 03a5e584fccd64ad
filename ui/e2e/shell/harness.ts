// Builds the interface into a temporary folder, serves it on loopback like the host does (one page
// for every route), and drives Debian's chromium with a fresh context.

import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll, inject } from 'vitest';
import { finishedFirstRun } from '../../shell/testing/firstRun';

const run = promisify(execFile);
export const UI_ROOT = fileURLToPath(new URL('../..', import.meta.url));

async function buildInto(out: string, profile?: Record<string, unknown>): Promise<void> {
  const env: NodeJS.ProcessEnv = { ...process.env, BRENQUIST_UI_OUT: out };
  if (profile) {
    const file = join(out, '..', `${out.split('/').pop()}-profile.json`);
    writeFileSync(file, JSON.stringify(profile));
    env.BRENQUIST_DEPLOY_PROFILE = file;
  }
  await run(process.execPath, [join(UI_ROOT, 'node_modules/vite/bin/vite.js'), 'build', '--logLevel', 'error'], { cwd: UI_ROOT, env });
}

/** Builds the interface with another deployment profile into a temporary folder; returns the folder. */
export async function buildInterface(profile: Record<string, unknown>): Promise<string> {
  const out = mkdtempSync(join(tmpdir(), 'brenquist-ui-'));
  await buildInto(out, profile);
  return out;
}

/**
 * The interface built with the deployment profile: built by the run's first file that asks, then shared
 * by the others (the run's global set-up removes it at the end).
 */
export async function builtInterface(): Promise<string> {
  const out = join(inject('interfaceBuildDir'), 'default');
  if (!existsSync(join(out, 'index.html'))) await buildInto(out);
  return out;
}

export function defaultProfile(): Record<string, unknown> {
  return JSON.parse(readFileSync(join(UI_ROOT, '../deploy/profile.json'), 'utf8'));
}

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.jpg': 'image/jpeg',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.webp': 'image/webp',
};

export interface StaticServer {
  origin: string;
  close(): Promise<void>;
}

/** Serves `root` on 127.0.0.1 at an ephemeral port; a path that is not a file gets index.html. */
export async function serve(root: string): Promise<StaticServer> {
  const base = resolve(root);
  const server: Server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    let file = normalize(join(base, path));
    if (!file.startsWith(base) || !existsSync(file) || statSync(file).isDirectory()) file = join(base, 'index.html');
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise<void>((ok) => server.listen(0, '127.0.0.1', ok));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise<void>((ok) => server.close(() => ok())),
  };
}

/** Debian's chromium, headless, without the background traffic of a first start. */
export const CHROMIUM = {
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
};

export function removeFolder(path: string): void {
  rmSync(path, { recursive: true, force: true });
}

/** Marks the first run done (in English) before any script of the page runs, unless the page's storage has a choice. */
export async function skipFirstRun(page: Page): Promise<void> {
  await page.addInitScript((value) => {
    if (!window.localStorage.getItem('brenquist\\locale-preference')) window.localStorage.setItem('brenquist\\locale-preference', value);
  }, JSON.stringify(finishedFirstRun('en')));
}

/**
 * Waits until the page's fonts have loaded and its animations that end (fade-ins) have ended, so that a
 * screenshot shows the screen at rest however busy the machine is.
 */
export async function settled(page: Page): Promise<void> {
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity),
  );
}

/** The page errors of a page opened by `ServedInterface.open`. */
export const pageErrors = (page: Page): string[] => (page as Page & { errors: string[] }).errors;

export interface ServedInterface {
  /** Where the built interface is served. */
  readonly origin: string;
  /** The browser context the file's pages share, in English, 1100x800. */
  readonly context: BrowserContext;
  /**
   * A fresh page at `path` over the stored values `stored` (by store key): the values are written on a
   * blank page of the origin first. `prepare` runs on the new page before anything loads (routes).
   */
  open(path: string, stored: Record<string, unknown>, viewport: { width: number; height: number }, prepare?: (page: Page) => Promise<void>): Promise<Page>;
}

/** Registers the file's set-up and tear-down: the interface served, and one chromium; filled once beforeAll has run. */
export function servedInterface(): ServedInterface {
  let server: StaticServer | undefined;
  let browser: Browser | undefined;
  let context: BrowserContext | undefined;

  beforeAll(async () => {
    server = await serve(await builtInterface());
    browser = await chromium.launch(CHROMIUM);
    context = await browser.newContext({ locale: 'en-US', viewport: { width: 1100, height: 800 } });
  }, 180_000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  return {
    get origin() {
      return server!.origin;
    },
    get context() {
      return context!;
    },
    async open(path, stored, viewport, prepare) {
      const page = await context!.newPage();
      await page.setViewportSize(viewport);
      const errors: string[] = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      (page as Page & { errors: string[] }).errors = errors;
      await prepare?.(page);
      await page.route('**/__seed', (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>seed</title>' }));
      await page.goto(`${server!.origin}/__seed`);
      await page.evaluate((all) => {
        localStorage.clear();
        for (const [key, value] of Object.entries(all)) localStorage.setItem(`brenquist\\${key}`, JSON.stringify(value));
      }, stored);
      await page.goto(`${server!.origin}${path}`);
      return page;
    },
  };
}
