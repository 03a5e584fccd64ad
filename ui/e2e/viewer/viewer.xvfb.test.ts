// @vitest-environment node
// The study viewer in the real desktop host under Xvfb: the interface built into the test host opens
// /book/vkr/1, which the host downloads from the local data server (the authored content under this
// build's content key and development CA), and reads it through its fork with the keyboard.
//
// The interface built into the host takes its data origin from the deployment profile
// (https://localhost:8443), so the server listens on that port; the check is skipped while another
// program holds it (a local profile started by hand, for instance).
//
// Needs the test build of the host with the content tool and the data server of the same build folder
// (BUILD_DIR, default build) and the development CA under local/dev-ca.

import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { REPO, buildContentFolder, haveDataServer, startDataServer, type RunningDataServer } from '../content/dataServer';
import { haveTestHost, runTestHost, startXvfb, type Xvfb } from '../shell/xvfb';

const PROFILE_PORT = (JSON.parse(readFileSync(join(REPO, 'deploy', 'profile.json'), 'utf8')) as { dataServer: { port: number } })
  .dataServer.port;
const COMMON = fileURLToPath(new URL('../shell/host-pages/common.js', import.meta.url));
const PAGE = fileURLToPath(new URL('./host-pages/item.js', import.meta.url));
const ready = haveTestHost && haveDataServer;

function portTaken(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = createConnection({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

let root = '';
let xvfb: Xvfb | undefined;
let server: RunningDataServer | undefined;
let portBusy = false;

beforeAll(async () => {
  if (!ready) return;
  portBusy = await portTaken(PROFILE_PORT);
  if (portBusy) return;
  root = mkdtempSync(join(tmpdir(), 'brenquist-viewer-host-'));
  buildContentFolder(join(root, 'site'));
  server = await startDataServer(join(root, 'site'), join(root, 'server'), PROFILE_PORT);
  xvfb = await startXvfb();
}, 120_000);

afterAll(async () => {
  await server?.stop();
  await xvfb?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

describe.skipIf(!ready)('the study viewer in the desktop host', () => {
  it('shows an item from the local data server and reads it through its fork', async (ctx) => {
    if (portBusy) ctx.skip();
    expect(xvfb, 'Xvfb did not start').toBeDefined();
    const data = join(root, 'data');
    // the first run is over, in English
    const kv = join(data, 'app.brenquist.desktop', 'kv');
    mkdirSync(kv, { recursive: true });
    writeFileSync(
      join(kv, 'locale-preference.json'),
      JSON.stringify({ state: { preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true }, version: 2 }),
    );
    // the shared helpers without their scenario runner, then this check's steps
    const helpers = readFileSync(COMMON, 'utf8').split('\nasync function scenario')[0];
    const script = join(root, 'item.js');
    writeFileSync(script, `${helpers}\n${readFileSync(PAGE, 'utf8')}`);
    const run = await runTestHost({ display: xvfb!.display, dataHome: data, script, out: join(root, 'out.jsonl') });
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();
    expect(String(run.results.title)).toContain('Same-side cannons 1');
    const authored = JSON.parse(readFileSync(join(REPO, 'content/data/tolvaren/cuc-01.json'), 'utf8'));
    expect(run.results.comment1).toBe(authored.mainline.moves[0].note);
    // the main line ends at its footnote: one choice, entered with "1"
    expect(run.results.chips).toBe(1);
    expect(run.results.prevDisabled).toBe(false);
  }, 180_000);
});
