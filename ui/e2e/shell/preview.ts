// The set-up shared by the browser checks of a test page: Vite's dev server over the interface's sources
// (the pages under e2e among them) on loopback, and one chromium with one fresh context for the file's
// pages, all started once per file and stopped after its last check.

import { mkdirSync } from 'node:fs';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Browser, type BrowserContext, type BrowserContextOptions } from 'playwright-core';
import { createServer, type ViteDevServer } from 'vite';
import { afterAll, beforeAll } from 'vitest';
import { CHROMIUM, UI_ROOT } from './harness';

/** Dependencies bundled before the first page loads, so that finding one later never reloads a page. */
const PREBUNDLED = ['react', 'react-dom/client', 'react/jsx-dev-runtime', 'react-router', 'zustand', 'zustand/middleware', 'i18next', 'react-i18next', 'html-to-image', 'ionicons/icons'];

/** Where a file's screenshots go, for a person to look at: BRENQUIST_SCREENSHOT_DIR, else a temporary folder. */
export function screenshotDir(name: string): string {
  const dir = process.env.BRENQUIST_SCREENSHOT_DIR ?? join(tmpdir(), name);
  mkdirSync(dir, { recursive: true });
  return dir;
}

export interface Preview {
  /** The test page's address on the dev server. */
  readonly url: string;
  readonly browser: Browser;
  /** The context the file's pages share (one storage), made with the options given. */
  readonly context: BrowserContext;
}

/** Registers the file's set-up and tear-down for `page` (relative to ui/); filled once beforeAll has run. */
export function previewPage(page: string, context: BrowserContextOptions = {}): Preview {
  let server: ViteDevServer | undefined;
  let browser: Browser | undefined;
  let shared: BrowserContext | undefined;
  let url = '';

  beforeAll(async () => {
    server = await createServer({
      root: UI_ROOT,
      configFile: join(UI_ROOT, 'vite.config.ts'),
      logLevel: 'error',
      server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, fs: { allow: [join(UI_ROOT, '..')] } },
      optimizeDeps: { entries: [page], include: PREBUNDLED },
    });
    await server.listen();
    url = `http://127.0.0.1:${(server.httpServer!.address() as AddressInfo).port}/${page}`;
    browser = await chromium.launch(CHROMIUM);
    shared = await browser.newContext(context);
  }, 120_000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  return {
    get url() {
      return url;
    },
    get browser() {
      return browser!;
    },
    get context() {
      return shared!;
    },
  };
}
