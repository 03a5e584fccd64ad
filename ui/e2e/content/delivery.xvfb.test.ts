// @vitest-environment node
// End to end: the real desktop host (test build, under Xvfb) runs the interface's own catalogue and
// content loader against the local data server: the host downloads a book game over HTTPS, the page
// deciphers it under the build's content key, parses it and checks it with the item reader. A game the
// server does not have counts as missing, and a damaged file fails.
//
// Needs the test build of the host, the content tool and the data server of the same build folder
// (BUILD_DIR, default build) and the development CA under local/dev-ca.

import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { bundlePageScript, hostCheck } from '../shell/hostCheck';
import { REPO } from './dataServer';

const PROBE = fileURLToPath(new URL('./probe.ts', import.meta.url));
const host = hostCheck({
  name: 'delivery',
  content: {
    port: 'free',
    // A damaged copy of a real game: one flipped bit in its ciphertext.
    prepare: (site) => {
      const good = readFileSync(join(site, 'data/tolvaren/cuc-01.enc'));
      good[good.length - 20] ^= 1;
      writeFileSync(join(site, 'data/tolvaren/cuc-03.enc'), good);
    },
  },
});

describe.skipIf(!host.ready)('content delivery through the desktop host', () => {
  it('downloads, deciphers and reads book games from the local data server', async () => {
    // the probe and everything it imports, built against a profile naming this server
    const probe = await bundlePageScript(PROBE, 'contentProbe', join(host.root, 'probe'), { dataGatewayOrigin: host.server!.origin });
    const run = await host.run({ page: probe, helpers: false });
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
