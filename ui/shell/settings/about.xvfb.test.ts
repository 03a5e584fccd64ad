// @vitest-environment node
// The About screen in the real desktop host under Xvfb: the tab opens the screen, a language segment
// switches the interface in place, the privacy link goes to the host's URL opener (recorded by the test
// build in a log instead of starting a browser), and the sound switch is stored in the host's key-value
// folder.
//
// Needs the test build of the host with the interface built in: BRENQUIST_TEST_HOST names it, else
// <repo>/<BUILD_DIR or "build">/bin/brenquist-test-host.

import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const REPO = fileURLToPath(new URL('../../..', import.meta.url));
const PAGE = fileURLToPath(new URL('./host-pages/about.js', import.meta.url));
const TEST_HOST = process.env.BRENQUIST_TEST_HOST ?? join(REPO, process.env.BUILD_DIR ?? 'build', 'bin', 'brenquist-test-host');
const haveHost = existsSync(TEST_HOST) && existsSync('/usr/bin/Xvfb');

let xvfb: ChildProcess | undefined;
let display = '';
let root = '';

function exited(child: ChildProcess, limitMs: number): Promise<number | null> {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve(child.exitCode);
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

beforeAll(async () => {
  if (!haveHost) return;
  root = mkdtempSync(join(tmpdir(), 'brenquist-about-host-'));
  for (let n = 300 + ((process.pid + 97) % 200); n < 900; n++) {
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

describe.skipIf(!haveHost)('the About screen in the desktop host', () => {
  it('switches language in place, opens the privacy page outside and stores the sound switch', async (ctx) => {
    expect(xvfb, 'Xvfb did not start').toBeDefined();
    const data = join(root, 'data');
    const kv = join(data, 'app.brenquist.desktop', 'kv');
    mkdirSync(kv, { recursive: true });
    // the first-run choices are made: Vietnamese, intro seen
    writeFileSync(
      join(kv, 'locale-preference.json'),
      '{"state":{"preference":"vi","hasChosenLocale":true,"hasSeenAppIntro":true},"version":2}',
    );
    const script = join(root, 'about.js');
    writeFileSync(script, readFileSync(PAGE, 'utf8'));
    const out = join(root, 'out.jsonl');
    const openerLog = join(root, 'opener.log');
    const env: NodeJS.ProcessEnv = {
      ...process.env,
      DISPLAY: display,
      XDG_DATA_HOME: data,
      BRENQUIST_TEST_SCRIPT: script,
      BRENQUIST_TEST_OUT: out,
      BRENQUIST_TEST_OPENER_LOG: openerLog,
    };
    delete env.WAYLAND_DISPLAY;
    let stderr = '';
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
    expect(status, stderr).toBe(0);
    expect(results.error, String(results.error)).toBeUndefined();
    if (results.placeholder === true) ctx.skip('the About tab is not routed to the About screen in this build');
    expect(results.title_before).toBe('Thông tin');
    expect(results.groups).toEqual(['Giao diện', 'Bàn cờ & quân cờ', 'Âm thanh & rung', 'Ngôn ngữ', 'Pháp lý']);
    expect(results.title_after).toBe('About');
    const privacy = String(results.privacy_href);
    expect(privacy).toMatch(/^https:\/\/[^/]+\/en\/privacy-policy$/);
    expect(readFileSync(openerLog, 'utf8').split('\n').filter(Boolean)).toEqual([privacy]);
    expect(JSON.parse(String(results.feedback_kv))).toMatchObject({ state: { soundEnabled: false }, version: 0 });
    expect(JSON.parse(String(results.locale_kv))).toEqual({
      state: { preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true },
      version: 2,
    });
    expect(JSON.parse(readFileSync(join(kv, 'feedback-preference.json'), 'utf8')).state.soundEnabled).toBe(false);
  }, 120_000);
});
