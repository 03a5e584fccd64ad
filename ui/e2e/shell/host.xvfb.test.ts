// @vitest-environment node
// The real desktop host under Xvfb, with the interface built into it: the first start goes through
// the language choice and the intro, the dark theme is stored in the host's key-value folder exactly
// as {"state":{"preference":"dark"},"version":0}, and a restart keeps every choice. The host hands the
// stored preferences over before the page runs, so the loading view is never shown.
//
// Needs the test build of the host (target brenquist-test-host, built with the interface):
// BRENQUIST_TEST_HOST names it, else <repo>/<BUILD_DIR or "build">/bin/brenquist-test-host.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { hostCheck } from './hostCheck';

const page = (name: string) => fileURLToPath(new URL(`./host-pages/${name}`, import.meta.url));
const host = hostCheck({ name: 'shell-host' });

describe.skipIf(!host.ready)('the interface in the desktop host', () => {
  it('keeps the first-run choices and the theme across a restart', async () => {
    const first = await host.run({ page: page('first-run.js') });
    expect(first.status, first.stderr).toBe(0);
    expect(first.results.error, JSON.stringify(first.results)).toBeUndefined();
    expect(first.results.gates).toEqual(['language', 'intro', 'app']);
    expect(first.results.theme_mode).toBe('dark');
    expect(JSON.parse(String(first.results.locale_kv))).toEqual({
      state: { preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true },
      version: 2,
    });
    const kv = join(host.root, 'data', 'app.brenquist.desktop', 'kv');
    expect(readFileSync(join(kv, 'theme-preference.json'), 'utf8')).toBe('{"state":{"preference":"dark"},"version":0}');

    const second = await host.run({ page: page('restart.js') });
    expect(second.status, second.stderr).toBe(0);
    expect(second.results.error, JSON.stringify(second.results)).toBeUndefined();
    expect(second.results.gates).toEqual(['app']);
    expect(second.results.theme_mode).toBe('dark');
    expect(second.results.boot_theme).toBe('dark');
    expect(second.results.theme_modes).toEqual(['dark']);
    expect(second.results.tab_label).toBe('About');
    const stores = second.results.stores as Record<string, string>;
    expect(JSON.parse(stores.onboarding).version).toBe(0);
    expect(JSON.parse(stores.access).version).toBe(3);
    expect(readFileSync(join(kv, 'theme-preference.json'), 'utf8')).toBe('{"state":{"preference":"dark"},"version":0}');
  }, 200_000);
});
