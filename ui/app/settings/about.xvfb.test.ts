// @vitest-environment node
// The About screen in the real desktop host under Xvfb: the tab opens the screen, a language segment
// switches the interface in place, the privacy link goes to the host's URL opener (recorded by the test
// build in a log instead of starting a browser), and the sound switch is stored in the host's key-value
// folder.
//
// Needs the test build of the host with the interface built in: BRENQUIST_TEST_HOST names it, else
// <repo>/<BUILD_DIR or "build">/bin/brenquist-test-host.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { hostCheck } from '../../e2e/shell/hostCheck';

const PAGE = fileURLToPath(new URL('./host-pages/about.js', import.meta.url));
const host = hostCheck({ name: 'about-host' });

describe.skipIf(!host.ready)('the About screen in the desktop host', () => {
  it('switches language in place, opens the privacy page outside and stores the sound switch', async () => {
    const openerLog = join(host.root, 'opener.log');
    // the first-run choices are made: Vietnamese, intro seen
    const { status, results, stderr } = await host.run({ page: PAGE, locale: 'vi', env: { BRENQUIST_TEST_OPENER_LOG: openerLog } });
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
    const kv = join(host.root, 'data', 'app.brenquist.desktop', 'kv');
    expect(JSON.parse(readFileSync(join(kv, 'feedback-preference.json'), 'utf8')).state.soundEnabled).toBe(false);
  }, 120_000);
});
