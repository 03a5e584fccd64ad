// @vitest-environment node
// Board recognition in the real desktop host under Xvfb: the trained models (tools/recognition-models/
// models, at the published sizes) lie in the host's model folder, and a few pictures (recognition-boards/:
// rendered boards in skins held out of training and in skins seen in training, and screenshots of the
// application's own play, viewer and review boards in several skins with their marks) go onto the
// clipboard one after another; for each, the editor's "From photo" → "Paste image" → crop "Done" fills
// the editor with exactly that position.
//
// A second check downloads the stand-ins from the local data server through the interface's model
// manager, two callers sharing one download.
//
// Needs the test build of the host and `recognition-demo` (both in <build>/bin) and xclip; the download
// check also the local data server (nginx and the development CA).

import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, openSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { haveDataServer, startDataServer } from '../content/dataServer';
import { bundlePageScript, hostCheck } from '../shell/hostCheck';
import { TEST_HOST, exited } from '../shell/xvfb';
import { boardToPlacement } from '../../board/rules/fen';
import { RECOGNITION_LAYOUT_SIZE, RECOGNITION_POSE_SIZE } from '../../setup/recognition/models';
import { processRecognizeReply } from '../../setup/recognition/postprocess';

const PAGE = fileURLToPath(new URL('./host-pages/recognize.js', import.meta.url));
const PROBE = fileURLToPath(new URL('./modelProbe.ts', import.meta.url));
const DEMO = join(dirname(TEST_HOST), 'recognition-demo');
const MODELS = fileURLToPath(new URL('../../../tools/recognition-models/models', import.meta.url));
const MODEL_FILES = ['4_v6-0301.onnx', 'nano_v3-0319.onnx'];
const BOARDS_DIR = fileURLToPath(new URL('./recognition-boards', import.meta.url));

interface RenderedBoard {
  file: string;
  size: [number, number];
  rows: string[];
}
const BOARDS: RenderedBoard[] = JSON.parse(readFileSync(join(BOARDS_DIR, 'boards.json'), 'utf8'));
/** The editor's placement of a rendered board's truth, through the same post-processing as a reply. */
const placementOf = (rows: string[]) => boardToPlacement(processRecognizeReply({ layout: rows.map((r) => [...r]) }).board);

const host = hostCheck({
  name: 'recognition-host',
  needs: existsSync(DEMO) && existsSync('/usr/bin/xclip') && MODEL_FILES.every((f) => existsSync(join(MODELS, f))),
  // the files as the local data server serves them: the trained models at the published sizes
  setUp: (root) => execFileSync(DEMO, [join(root, 'served'), MODELS]),
});

describe.skipIf(!host.ready)('recognition in the desktop host', () => {
  it('pasted boards and screenshots run through the trained models and fill the editor with exactly their positions', async () => {
    const root = host.root;
    const app = join(root, 'data', 'app.brenquist.desktop');
    mkdirSync(join(app, 'xiangqi-recognition'), { recursive: true });
    for (const name of MODEL_FILES) copyFileSync(join(root, 'served', name), join(app, 'xiangqi-recognition', name));

    const picture = process.env.BRENQUIST_SCREENSHOT_DIR;
    const out = join(root, 'out.jsonl');
    const clipboard = serveWantedBoards(out, host.display);
    const shot = picture ? takeShotWhenReady(out, host.display, join(picture, 'host-recognized.png')) : undefined;
    const prelude = `const BOARD_SIZES = ${JSON.stringify(BOARDS.map((b) => b.size))};`;
    const run = await host.run({ page: PAGE, prelude, locale: 'en', out, limitMs: 420_000 });
    await clipboard.stop();
    await shot;
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();
    expect(run.results.before).toBe('4k4/9/9/9/9/9/9/9/9/4K4');
    expect(run.results.after).toEqual(BOARDS.map((b) => placementOf(b.rows)));
    expect(run.results.flag).toBe('1');
  }, 520_000);
});

/** Puts the board the page asks for ({type: "want", index}) on the clipboard, until stopped. */
function serveWantedBoards(out: string, display: string): { stop: () => Promise<void> } {
  let xclip: ChildProcess | undefined;
  let served = -1;
  let stopped = false;
  const quit = async () => {
    if (!xclip) return;
    xclip.kill('SIGTERM');
    await exited(xclip, 5_000);
    xclip = undefined;
  };
  const loop = (async () => {
    while (!stopped) {
      const lines = existsSync(out) ? readFileSync(out, 'utf8').split('\n') : [];
      const wants = lines.filter((l) => l.includes('"want"')).map((l) => (JSON.parse(l) as { index: number }).index);
      const wanted = wants.length ? wants[wants.length - 1] : -1;
      if (wanted >= 0 && wanted !== served) {
        await quit();
        const file = BOARDS[wanted].file;
        const type = file.endsWith('.png') ? 'image/png' : 'image/jpeg';
        xclip = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', type, '-i', join(BOARDS_DIR, file)], {
          env: { ...process.env, DISPLAY: display },
          stdio: ['ignore', openSync('/dev/null', 'w'), openSync('/dev/null', 'w')],
        });
        served = wanted;
      }
      await new Promise((r) => setTimeout(r, 100));
    }
    await quit();
  })();
  return {
    stop: async () => {
      stopped = true;
      await loop;
    },
  };
}

/** Takes a picture of the display once the page reports it is ready for one (only when asked for). */
async function takeShotWhenReady(out: string, display: string, file: string): Promise<void> {
  for (let waited = 0; waited < 300_000; waited += 200) {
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
