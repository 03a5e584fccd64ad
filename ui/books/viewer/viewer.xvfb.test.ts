// @vitest-environment node
// The study viewer in the real desktop host under Xvfb: the interface built into the test host opens
// /book/vkr/1, which the host downloads from a data server on the profile's loopback address (the
// authored content, enciphered by the content tool, under a certificate signed by this build's
// development CA), and reads it through its fork.
//
// Needs the test build of the host, the data server and the content tool (targets brenquist-test-host,
// brenquist-data-server, brenquist-content) and the development CA under <repo>/local/dev-ca. The data
// origin is fixed by the deployment profile (https://localhost:8443); the check is skipped when another
// program holds that port.

import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TEST_HOST, exited, haveTestHost, runTestHost, startXvfb, type Xvfb } from '../../e2e/shell/xvfb';

const REPO = fileURLToPath(new URL('../../..', import.meta.url));
const BIN = dirname(TEST_HOST);
const SERVER = join(BIN, 'brenquist-data-server');
const CONTENT_TOOL = join(BIN, 'brenquist-content');
const CA = join(REPO, 'local', 'dev-ca');
const PROFILE = JSON.parse(readFileSync(join(REPO, 'deploy', 'profile.json'), 'utf8')) as {
  dataServer: { listenAddress: string; port: number; allowedOrigins: string[] };
};
const COMMON = fileURLToPath(new URL('../../e2e/shell/host-pages/common.js', import.meta.url));
const PAGE = fileURLToPath(new URL('./host-pages/item.js', import.meta.url));

const ready = haveTestHost && [SERVER, CONTENT_TOOL, join(CA, 'ca.key'), join(CA, 'ca.pem')].every((f) => existsSync(f));

function portTaken(host: string, port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = createConnection({ host, port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

async function waitForPort(host: string, port: number, limitMs = 15_000) {
  for (let waited = 0; waited < limitMs; waited += 100) {
    if (await portTaken(host, port)) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

/** A server certificate for localhost signed by the development CA. */
function serverCertificate(dir: string) {
  const key = join(dir, 'server.key');
  const csr = join(dir, 'server.csr');
  const pem = join(dir, 'server.pem');
  const ext = join(dir, 'ext.cnf');
  execFileSync('openssl', ['req', '-new', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-subj', '/CN=localhost', '-keyout', key, '-out', csr], { stdio: 'ignore' });
  writeFileSync(ext, 'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n');
  execFileSync('openssl', ['x509', '-req', '-in', csr, '-CA', join(CA, 'ca.pem'), '-CAkey', join(CA, 'ca.key'), '-CAcreateserial', '-days', '2', '-sha256', '-extfile', ext, '-out', pem], { stdio: 'ignore' });
  return { key, pem };
}

let root = '';
let xvfb: Xvfb | undefined;
let server: ChildProcess | undefined;
let portBusy = false;

beforeAll(async () => {
  if (!ready) return;
  const { listenAddress, port, allowedOrigins } = PROFILE.dataServer;
  portBusy = await portTaken(listenAddress, port);
  if (portBusy) return;
  root = mkdtempSync(join(tmpdir(), 'brenquist-viewer-host-'));
  execFileSync(CONTENT_TOOL, ['build', join(REPO, 'content'), join(root, 'site')], { stdio: 'ignore' });
  mkdirSync(join(root, 'pki'));
  const cert = serverCertificate(join(root, 'pki'));
  const config = join(root, 'server.json');
  writeFileSync(
    config,
    JSON.stringify({ listenAddress, port, contentDir: join(root, 'site'), certificateFile: cert.pem, keyFile: cert.key, allowedOrigins }),
  );
  server = spawn(SERVER, [config], { stdio: 'ignore' });
  if (!(await waitForPort(listenAddress, port))) throw new Error('the data server did not start');
  xvfb = await startXvfb();
}, 120_000);

afterAll(async () => {
  await xvfb?.stop();
  if (server) {
    server.kill('SIGTERM');
    await exited(server, 10_000);
  }
  if (root) rmSync(root, { recursive: true, force: true });
});

describe.skipIf(!ready)('the study viewer in the desktop host', () => {
  it('shows an item from the local data server and reads it through its fork', async (ctx) => {
    if (portBusy) ctx.skip();
    expect(xvfb, 'Xvfb did not start').toBeDefined();
    const data = join(root, 'data');
    // first run already done, in English
    const kv = join(data, 'app.brenquist.desktop', 'kv');
    mkdirSync(kv, { recursive: true });
    writeFileSync(
      join(kv, 'locale-preference.json'),
      JSON.stringify({ state: { preference: 'en', hasChosenLocale: true, hasSeenAppIntro: true }, version: 2 }),
    );
    const script = join(root, 'item.js');
    writeFileSync(script, `${readFileSync(COMMON, 'utf8').split('\nasync function scenario')[0]}\n${readFileSync(PAGE, 'utf8')}`);
    const run = await runTestHost({ display: xvfb!.display, dataHome: data, script, out: join(root, 'out.jsonl') });
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();
    // the English overlay's title of Tolvaren game 1, and the authored item's first note
    expect(String(run.results.title)).not.toBe('');
    expect(run.results.comment1).toBe("The central cannon aims at Black's centre pawn.");
    // the main line of cuc-01 ends at its footnote: one choice, entered with "1"
    expect(run.results.chips).toBe(1);
    expect(run.results.prevDisabled).toBe(false);
    expect(run.results.shown).toBe(true);
  });
});
