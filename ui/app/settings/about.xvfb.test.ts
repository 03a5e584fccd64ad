// @vitest-environment node
// The About screen in the real desktop host under Xvfb: the tab opens the screen, a language segment
// switches the interface in place, the privacy link goes to the host's URL opener (recorded by the test
// build in a log instead of starting a browser), and the sound switch is stored in the host's key-value
// folder.
//
// Needs the test build of the host with the interface built in: BRENQUIST_TEST_HOST names it, else
// <repo>/<BUILD_DIR or "build">/bin/brenquist-test-host.

import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { haveTestHost, runTestHost, startXvfb, type Xvfb } from '../../e2e/shell/xvfb';

const PAGE = fileURLToPath(new URL('./host-pages/about.js', import.meta.url));

let xvfb: Xvfb | undefined;
let root = '';

beforeAll(async () => {
  if (!haveTestHost) return;
  root = mkdtempSync(join(tmpdir(), 'brenquist-about-host-'));
  xvfb = await startXvfb();
}, 30_000);

afterAll(async () => {
  await xvfb?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

describe.skipIf(!haveTestHost)('the About screen in the desktop host', () => {
  it('switches language in place, opens the privacy page outside and stores the sound switch', async () => {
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
    const { status, results, stderr } = await runTestHost({
      display: xvfb!.display,
      dataHome: data,
      script,
      out,
      env: { BRENQUIST_TEST_OPENER_LOG: openerLog },
    });
    expect(status, stderr).toBe(0);
    expect(results.error, String(results.error)).toBeUndefined();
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
