// @vitest-environment node
// Board recognition in the real desktop host under Xvfb: the stand-in models (real names and sizes) lie
// in the host's model folder, the painted board picture is on the clipboard, and the editor's "From
// photo" → "Paste image" → crop "Done" fills the editor with the position the stand-ins report.
//
// Needs the test build of the host and `recognition-demo` (both in <build>/bin) and xclip.

import { spawn, type ChildProcess } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TEST_HOST, exited, haveTestHost, runTestHost, startXvfb, type Xvfb } from '../shell/xvfb';

const COMMON = fileURLToPath(new URL('../shell/host-pages/common.js', import.meta.url));
const PAGE = fileURLToPath(new URL('./host-pages/recognize.js', import.meta.url));
const DEMO = join(dirname(TEST_HOST), 'recognition-demo');
const ready = haveTestHost && existsSync(DEMO) && existsSync('/usr/bin/xclip');

const ONBOARDED = JSON.stringify({ state: { preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true }, version: 2 });
// What the layout stand-in reports, turned to the editor's orientation (Red at the bottom).
const DEMO_PLACEMENT = 'r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/4P4/P1P3P1P/1C2C2N1/9/RNBAKAB1R';

let xvfb: Xvfb | undefined;
let root = '';
let xclip: ChildProcess | undefined;

beforeAll(async () => {
  if (!ready) return;
  root = mkdtempSync(join(tmpdir(), 'brenquist-recognition-host-'));
  xvfb = await startXvfb();
  execFileSync(DEMO, [join(root, 'demo')]);
}, 60_000);

afterAll(async () => {
  if (xclip) {
    xclip.kill('SIGTERM');
    await exited(xclip, 5_000);
  }
  await xvfb?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

describe.skipIf(!ready)('recognition in the desktop host', () => {
  it('a pasted painted board runs through the stand-in models and fills the editor', async () => {
    expect(xvfb, 'Xvfb did not start').toBeDefined();
    const data = join(root, 'data');
    const app = join(data, 'app.brenquist.desktop');
    mkdirSync(join(app, 'kv'), { recursive: true });
    writeFileSync(join(app, 'kv', 'locale-preference.json'), ONBOARDED);
    mkdirSync(join(app, 'xiangqi-recognition'), { recursive: true });
    for (const name of ['4_v6-0301.onnx', 'nano_v3-0319.onnx']) copyFileSync(join(root, 'demo', name), join(app, 'xiangqi-recognition', name));

    // xclip serves the picture from the clipboard until it is ended
    xclip = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'image/png', '-i', join(root, 'demo', 'demo-board.png')], {
      env: { ...process.env, DISPLAY: xvfb!.display },
      stdio: ['ignore', openSync('/dev/null', 'w'), openSync('/dev/null', 'w')],
    });

    const script = join(root, 'page.js');
    writeFileSync(script, `${readFileSync(COMMON, 'utf8')}\n${readFileSync(PAGE, 'utf8')}`);
    const picture = process.env.BRENQUIST_SCREENSHOT_DIR;
    const shot = picture ? takeShotWhenReady(join(root, 'out.jsonl'), xvfb!.display, join(picture, 'host-recognized.png')) : undefined;
    const run = await runTestHost({ display: xvfb!.display, dataHome: data, script, out: join(root, 'out.jsonl'), limitMs: 120_000 });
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
