// @vitest-environment node
// The library screens in the real desktop host under Xvfb: home → catalogue → the Tolvaren book → its
// second game, read from the local data server → back, where the book list marks the game just read,
// and the home tab offers to continue it.
//
// As the viewer's host check: the interface built into the host takes its data origin from the
// deployment profile (https://localhost:8443), so the server listens on that port; the check is skipped
// while another program holds it. Needs the test build of the host with the content tool and the data
// server of the same build folder (BUILD_DIR, default build) and the development CA under local/dev-ca.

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
const PAGE = fileURLToPath(new URL('./host-pages/library.js', import.meta.url));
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
  root = mkdtempSync(join(tmpdir(), 'brenquist-library-host-'));
  buildContentFolder(join(root, 'site'));
  server = await startDataServer(join(root, 'site'), join(root, 'server'), PROFILE_PORT);
  xvfb = await startXvfb();
}, 120_000);

afterAll(async () => {
  await server?.stop();
  await xvfb?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

describe.skipIf(!ready)('the library in the desktop host', () => {
  it('home → a book → a game → back keeps the mark of the game just read', async (ctx) => {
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
    const script = join(root, 'library.js');
    writeFileSync(script, `${helpers}\n${readFileSync(PAGE, 'utf8')}`);
    const run = await runTestHost({ display: xvfb!.display, dataHome: data, script, out: join(root, 'out.jsonl') });
    expect(run.status, run.stderr).toBe(0);
    const r = run.results;
    expect(r.error, JSON.stringify(r)).toBeUndefined();
    expect(r.continueAtStart).toBe(0);
    expect(r.bookPath).toBe('/book/vkr');
    expect(r.itemPath).toBe('/book/vkr/2');
    expect(r.bookPathAgain).toBe('/book/vkr');
    expect(r.visitedRow).toBe('vkr:2');
    expect(r.markedRows).toBe(1);
    expect(r.visitedInView).toBe(true);
    expect(r.continueHref).toBe('/book/vkr/2');
    const stored = r.stored as { state: { lastByCatalog: Record<string, unknown>; recentVisit: { itemBookKey: string; itemId: number } } };
    expect(stored.state.lastByCatalog.vkr).toEqual({ itemBookKey: 'vkr', itemId: 2 });
    expect(stored.state.recentVisit).toMatchObject({ itemBookKey: 'vkr', itemId: 2 });
  }, 180_000);
});
