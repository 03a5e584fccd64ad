// @vitest-environment node
// The real desktop host under Xvfb, with the interface built into it: the first start goes through
// the language choice and the intro, the dark theme is stored in the host's key-value folder exactly
// as {"state":{"preference":"dark"},"version":0}, and a restart keeps every choice.
//
// Needs the test build of the host (target brenquist-test-host, built with the interface):
// BRENQUIST_TEST_HOST names it, else <repo>/<BUILD_DIR or "build">/bin/brenquist-test-host.

import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const REPO = fileURLToPath(new URL('../../..', import.meta.url));
const PAGES = fileURLToPath(new URL('./host-pages/', import.meta.url));
const TEST_HOST = process.env.BRENQUIST_TEST_HOST ?? join(REPO, process.env.BUILD_DIR ?? 'build', 'bin', 'brenquist-test-host');
const haveHost = existsSync(TEST_HOST) && existsSync('/usr/bin/Xvfb');

let xvfb: ChildProcess | undefined;
let display = '';
let root = '';

function exited(child: ChildProcess, limitMs: number): Promise<number | null> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      resolve(null);
    }, limitMs);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve(code ?? (signal ? 128 : null));
    });
  });
}

interface HostRun {
  status: number | null;
  results: Record<string, unknown>;
  stderr: string;
}

async function runHost(page: string, dataHome: string): Promise<HostRun> {
  const script = join(root, `${page}`);
  writeFileSync(script, readFileSync(join(PAGES, 'common.js'), 'utf8') + '\n' + readFileSync(join(PAGES, page), 'utf8'));
  const out = join(root, 'out.jsonl');
  rmSync(out, { force: true });
  let stderr = '';
  const env: NodeJS.ProcessEnv = { ...process.env, DISPLAY: display, XDG_DATA_HOME: dataHome, BRENQUIST_TEST_SCRIPT: script, BRENQUIST_TEST_OUT: out };
  delete env.WAYLAND_DISPLAY;
  const host = spawn(TEST_HOST, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  host.stderr?.on('data', (chunk) => (stderr += String(chunk)));
  const status = await exited(host, 90_000);
  const results: Record<string, unknown> = {};
  if (existsSync(out)) {
    for (const line of readFileSync(out, 'utf8').split('\n')) {
      try {
        const m = JSON.parse(line);
        if (m.type === 'result') results[m.name] = m.result;
      } catch {
        // not a message
      }
    }
  }
  return { status, results, stderr };
}

beforeAll(async () => {
  if (!haveHost) return;
  root = mkdtempSync(join(tmpdir(), 'brenquist-shell-host-'));
  for (let n = 300 + (process.pid % 200); n < 900; n++) {
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
    display = `:${n}`;
    xvfb = spawn('/usr/bin/Xvfb', [display, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    for (let i = 0; i < 100 && !existsSync(`/tmp/.X11-unix/X${n}`); i++) await new Promise((r) => setTimeout(r, 50));
    if (existsSync(`/tmp/.X11-unix/X${n}`) && xvfb.exitCode === null) return;
    xvfb.kill('SIGKILL');
    xvfb = undefined;
  }
}, 30_000);

afterAll(async () => {
  if (xvfb) {
    xvfb.kill('SIGTERM');
    await exited(xvfb, 10_000);
  }
  if (root) rmSync(root, { recursive: true, force: true });
});

describe.skipIf(!haveHost)('the interface in the desktop host', () => {
  it('keeps the first-run choices and the theme across a restart', async () => {
    expect(xvfb, 'Xvfb did not start').toBeDefined();
    const data = join(root, 'data');
    const first = await runHost('first-run.js', data);
    expect(first.status, first.stderr).toBe(0);
    expect(first.results.error, JSON.stringify(first.results)).toBeUndefined();
    expect(first.results.gates).toEqual(['loading', 'language', 'intro', 'app']);
    expect(first.results.theme_mode).toBe('dark');
    expect(JSON.parse(String(first.results.locale_kv))).toEqual({
      state: { preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true },
      version: 2,
    });
    const kv = join(data, 'app.brenquist.desktop', 'kv');
    expect(readFileSync(join(kv, 'theme-preference.json'), 'utf8')).toBe('{"state":{"preference":"dark"},"version":0}');

    const second = await runHost('restart.js', data);
    expect(second.status, second.stderr).toBe(0);
    expect(second.results.error, JSON.stringify(second.results)).toBeUndefined();
    expect(second.results.gates).toEqual(['loading', 'app']);
    expect(second.results.theme_mode).toBe('dark');
    expect(second.results.tab_label).toBe('About');
    const stores = second.results.stores as Record<string, string>;
    expect(JSON.parse(stores.onboarding).version).toBe(0);
    expect(JSON.parse(stores.access).version).toBe(3);
    expect(readFileSync(join(kv, 'theme-preference.json'), 'utf8')).toBe('{"state":{"preference":"dark"},"version":0}');
  }, 200_000);
});
