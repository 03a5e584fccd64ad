// @vitest-environment node
// An opening game in the real desktop host under Xvfb: the interface built into the test host opens
// /voded/thuan-phao/1/1, which the host downloads from the local data server (the authored content under
// this build's content key and development CA), steps through it in the study viewer without study
// controls, and moves on to game 2, which the server does not have: "not yet prepared".
//
// The data server listens on the deployment profile's port (https://localhost:8443); the check is skipped
// while another program holds it. Needs the test build of the host with the content tool and the data
// server of the same build folder (BUILD_DIR, default build) and the development CA under local/dev-ca.

import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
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
const PAGE = fileURLToPath(new URL('./host-pages/game.js', import.meta.url));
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
  root = mkdtempSync(join(tmpdir(), 'brenquist-voded-host-'));
  buildContentFolder(join(root, 'site'));
  server = await startDataServer(join(root, 'site'), join(root, 'server'), PROFILE_PORT);
  xvfb = await startXvfb();
}, 120_000);

afterAll(async () => {
  await server?.stop();
  await xvfb?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

describe.skipIf(!ready)('an opening game in the desktop host', () => {
  it('shows a game from the local data server and says the next one is not prepared yet', async (ctx) => {
    if (portBusy) ctx.skip();
    expect(xvfb, 'Xvfb did not start').toBeDefined();
    const data = join(root, 'data');
    const kv = join(data, 'app.brenquist.desktop', 'kv');
    mkdirSync(kv, { recursive: true });
    writeFileSync(
      join(kv, 'locale-preference.json'),
      JSON.stringify({ state: { preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true }, version: 2 }),
    );
    const helpers = readFileSync(COMMON, 'utf8').split('\nasync function scenario')[0];
    const script = join(root, 'game.js');
    // the session's games are filled from id 1 upward: the one after the last file is not on the server
    const lastServed = readdirSync(join(REPO, 'content/data/voded/thuan-phao/s01')).filter((f) => /^bai-\d{3}\.json$/.test(f)).length;
    writeFileSync(script, `${helpers}\nconst LAST_SERVED_ID = ${lastServed};\n${readFileSync(PAGE, 'utf8')}`);
    const run = await runTestHost({ display: xvfb!.display, dataHome: data, script, out: join(root, 'out.jsonl') });
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();
    expect(String(run.results.title)).toContain('Game 1');
    expect(String(run.results.title)).toContain('Chapter 1');
    const authored = JSON.parse(readFileSync(join(REPO, 'content/data/voded/thuan-phao/s01/bai-001.json'), 'utf8'));
    expect(run.results.comment).toBe(authored.mainline.moves[2].comment);
    expect(run.results.studyControls).toBe(0);
    expect(run.results.visit).toMatchObject({ state: { lastOpeningSlug: 'thuan-phao', lastBySession: { 'thuan-phao:1': { itemId: 1 } } } });
    expect(run.results.nextPath).toBe(`/voded/thuan-phao/1/${lastServed + 1}`);
    expect(run.results.nextMessage).toBe('This game is still being prepared. Please try again later.');
  }, 180_000);
});
