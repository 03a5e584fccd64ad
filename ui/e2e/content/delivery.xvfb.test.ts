// @vitest-environment node
// End to end: the real desktop host (test build, under Xvfb) runs the interface's own catalogue and
// content loader against the local data server: the host downloads a book game over HTTPS, the page
// deciphers it under the build's content key, parses it and checks it with the item reader. A game the
// server does not have counts as missing, and a damaged file fails.
//
// Needs the test build of the host, the content tool and the data server of the same build folder
// (BUILD_DIR, default build) and the development CA under local/dev-ca.

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { haveTestHost, runTestHost, startXvfb, type Xvfb } from '../shell/xvfb';
import { REPO, buildContentFolder, haveDataServer, startDataServer, type RunningDataServer } from './dataServer';

const ready = haveTestHost && haveDataServer;
let root = '';
let xvfb: Xvfb | undefined;
let server: RunningDataServer | undefined;

/** The probe and everything it imports as one page script, built against a profile naming `origin`. */
async function bundleProbe(origin: string): Promise<string> {
  const profile = JSON.parse(readFileSync(join(REPO, 'deploy/profile.json'), 'utf8'));
  profile.dataGatewayOrigin = origin;
  const profileFile = join(root, 'profile.json');
  writeFileSync(profileFile, JSON.stringify(profile));
  const outDir = join(root, 'probe');
  await build({
    configFile: false,
    logLevel: 'error',
    root: join(REPO, 'ui'),
    resolve: { alias: { '@deploy/profile.json': profileFile } },
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      outDir,
      emptyOutDir: true,
      minify: false,
      lib: { entry: join(REPO, 'ui/e2e/content/probe.ts'), formats: ['iife'], name: 'contentProbe', fileName: () => 'probe.js' },
    },
  });
  return join(outDir, 'probe.js');
}

beforeAll(async () => {
  if (!ready) return;
  root = mkdtempSync(join(tmpdir(), 'brenquist-delivery-'));
  const site = join(root, 'site');
  buildContentFolder(site);
  // A damaged copy of a real game: one flipped bit in its ciphertext.
  const good = readFileSync(join(site, 'data/tolvaren/cuc-01.enc'));
  good[good.length - 20] ^= 1;
  writeFileSync(join(site, 'data/tolvaren/cuc-03.enc'), good);
  server = await startDataServer(site, join(root, 'server'));
  xvfb = await startXvfb();
}, 120_000);

afterAll(async () => {
  await server?.stop();
  await xvfb?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

describe.skipIf(!ready)('content delivery through the desktop host', () => {
  it('downloads, deciphers and reads book games from the local data server', async () => {
    expect(xvfb, 'Xvfb did not start').toBeDefined();
    const script = await bundleProbe(server!.origin);
    const run = await runTestHost({ display: xvfb!.display, dataHome: join(root, 'data'), script, out: join(root, 'out.jsonl') });
    expect(run.status, run.stderr).toBe(0);
    const authored = (path: string) => JSON.parse(readFileSync(join(REPO, 'content/data', path), 'utf8'));

    expect(run.results.item).toEqual({
      ok: true,
      value: { id: 1, title: authored('tolvaren/cuc-01.json').title, cached: true },
    });
    expect(run.results.slugItem).toEqual({
      ok: true,
      value: { id: 1, title: authored('jing-qiao-shi-yong-100/bai-001.json').title },
    });
    const generated = authored('quat-trung-bi/quyen-1/cuc-01.json');
    expect(run.results.generated).toEqual({
      ok: true,
      value: { id: 1, title: generated.title, initialFen: generated.initialFen, pairs: generated.mainline.moves.length },
    });
    expect(run.results.missing).toEqual({ ok: true, value: null });
    expect(run.results.damaged).toMatchObject({ ok: false });
    expect((run.results.damaged as { name?: string }).name).not.toBe('DataFetchError');
    expect(run.results.again).toEqual({ ok: true, value: 1 });
    expect(run.results.webViewAlone).toMatchObject({ ok: false });
  }, 180_000);
});
