// @vitest-environment node
// Board recognition in the real desktop host under Xvfb: the stand-in models (real names and sizes) lie
// in the host's model folder, the painted board picture is on the clipboard, and the editor's "From
// photo" → "Paste image" → crop "Done" fills the editor with the position the stand-ins report.
//
// A second check downloads the trained models from the local data server through the interface's model
// manager, two callers sharing one download, checked against the profile's sizes and digests.
//
// Needs the test build of the host and `recognition-demo` (both in <build>/bin) and xclip; the download
// check also the local data server (nginx and the development CA).

import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, openSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';
import { haveDataServer, startDataServer } from '../content/dataServer';
import { bundlePageScript, hostCheck } from '../shell/hostCheck';
import { TEST_HOST, exited } from '../shell/xvfb';
import { RECOGNITION_LAYOUT_SIZE, RECOGNITION_POSE_SIZE } from '../../setup/recognition/models';

const PAGE = fileURLToPath(new URL('./host-pages/recognize.js', import.meta.url));
const PROBE = fileURLToPath(new URL('./modelProbe.ts', import.meta.url));
const DEMO = join(dirname(TEST_HOST), 'recognition-demo');
const MODELS = fileURLToPath(new URL('../../../tools/recognition-models/models', import.meta.url));

// What the layout stand-in reports, turned to the editor's orientation (Red at the bottom).
const DEMO_PLACEMENT = 'r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/4P4/P1P3P1P/1C2C2N1/9/RNBAKAB1R';

const host = hostCheck({
  name: 'recognition-host',
  needs: existsSync(DEMO) && existsSync('/usr/bin/xclip'),
  setUp: (root) => execFileSync(DEMO, [join(root, 'demo')]),
});
let xclip: ChildProcess | undefined;

afterAll(async () => {
  if (xclip) {
    xclip.kill('SIGTERM');
    await exited(xclip, 5_000);
  }
});

describe.skipIf(!host.ready)('recognition in the desktop host', () => {
  it('a pasted painted board runs through the stand-in models and fills the editor', async () => {
    const root = host.root;
    const app = join(root, 'data', 'app.brenquist.desktop');
    mkdirSync(join(app, 'xiangqi-recognition'), { recursive: true });
    for (const name of ['4_v6-0301.onnx', 'nano_v3-0319.onnx']) copyFileSync(join(root, 'demo', name), join(app, 'xiangqi-recognition', name));

    // xclip serves the picture from the clipboard until it is ended
    xclip = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'image/png', '-i', join(root, 'demo', 'demo-board.png')], {
      env: { ...process.env, DISPLAY: host.display },
      stdio: ['ignore', openSync('/dev/null', 'w'), openSync('/dev/null', 'w')],
    });

    const picture = process.env.BRENQUIST_SCREENSHOT_DIR;
    const out = join(root, 'out.jsonl');
    const shot = picture ? takeShotWhenReady(out, host.display, join(picture, 'host-recognized.png')) : undefined;
    const run = await host.run({ page: PAGE, locale: 'en', out, limitMs: 120_000 });
    await shot;
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();
    expect(run.results.before).toBe('4k4/9/9/9/9/9/9/9/9/4K4');
    expect(run.results.after).toBe(DEMO_PLACEMENT);
    expect(run.results.message).toBeNull();
    expect(run.results.flag).toBe('1');
  }, 200_000);
});

/** Takes a picture of the display once the page reports it is ready for one (only when asked for). */
async function takeShotWhenReady(out: string, display: string, file: string): Promise<void> {
  for (let waited = 0; waited < 110_000; waited += 200) {
    if (existsSync(out) && readFileSync(out, 'utf8').includes('ready_for_picture')) {
      await new Promise((r) => setTimeout(r, 1000)); // the window's next frames
      execFileSync('import', ['-window', 'root', file], { env: { ...process.env, DISPLAY: display } });
      return;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
}

describe.skipIf(!host.ready || !haveDataServer)('recognition models from the local data server', () => {
  it('two callers share one download with progress; the files land under their names and sizes', async () => {
    const site = join(host.root, 'site');
    // the trained models, whose sizes and digests the deployment profile publishes
    execFileSync(DEMO, [join(site, 'xiangqi-recognition'), MODELS]);
    const server = await startDataServer(site, join(host.root, 'server'));
    try {
      // the probe and everything it imports, built against a profile naming this server
      const origins = { dataGatewayOrigin: server.origin, modelHubOrigin: server.origin };
      const probe = await bundlePageScript(PROBE, 'modelProbe', join(host.root, 'probe'), origins);
      const data = join(host.root, 'download-data');
      const run = await host.run({ page: probe, helpers: false, data: 'download-data', out: join(host.root, 'probe.jsonl'), limitMs: 150_000 });
      expect(run.status, run.stderr).toBe(0);
      expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();
      expect(run.results.cachedBefore).toBe(false);
      expect(run.results.sameRun).toBe(true);
      expect(run.results.phases).toEqual(['idle', 'checking', 'downloading', 'ready']);
      const fractions = run.results.fractions as { count: number; last: number; rising: boolean };
      expect(fractions.count).toBeGreaterThan(1);
      expect(fractions.rising).toBe(true);
      expect(fractions.last).toBe(0.99);
      expect(run.results.cachedAfter).toBe(true);
      expect(run.results.phasesAgain).toEqual(['ready', 'checking', 'ready']);
      const folder = join(data, 'app.brenquist.desktop', 'xiangqi-recognition');
      expect(run.results.paths).toEqual({ posePath: join(folder, '4_v6-0301.onnx'), layoutPath: join(folder, 'nano_v3-0319.onnx') });
      expect(statSync(join(folder, '4_v6-0301.onnx')).size).toBe(RECOGNITION_POSE_SIZE);
      expect(statSync(join(folder, 'nano_v3-0319.onnx')).size).toBe(RECOGNITION_LAYOUT_SIZE);
    } finally {
      await server.stop();
    }
  }, 240_000);
});
