// The set-up shared by the checks that run the real desktop host: one temporary folder, one Xvfb and,
// for the checks that read content, one local data server over the authored content, all started once
// per file and stopped after its last check; and the run of the host with a page script and a data
// folder whose first-run choices are made.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { afterAll, beforeAll, expect } from 'vitest';
import { REPO, buildContentFolder, haveDataServer, startDataServer, type RunningDataServer } from '../content/dataServer';
import { haveTestHost, runTestHost, startXvfb, type HostRun, type Xvfb } from './xvfb';
import { finishedFirstRun } from '../../shell/testing/firstRun';

const COMMON = fileURLToPath(new URL('./host-pages/common.js', import.meta.url));
/** The data server's port in the deployment profile: the interface built into the host fetches from it. */
const PROFILE_PORT = (JSON.parse(readFileSync(join(REPO, 'deploy', 'profile.json'), 'utf8')) as { dataServer: { port: number } })
  .dataServer.port;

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

export interface HostCheckOptions {
  /** Names the temporary folder. */
  name: string;
  /** What else the file's checks need besides the test host (tools, build outputs). */
  needs?: boolean;
  /**
   * Serves the authored content from the local data server. `port: 'profile'`: on the deployment
   * profile's port, which the interface built into the host uses (the checks skip while another program
   * holds it); `'free'`: on a free port. `prepare` changes the built folder before the server starts;
   * `accessLog` logs every request to <root>/access.log.
   */
  content?: { port: 'profile' | 'free'; prepare?: (site: string, root: string) => void | Promise<void>; accessLog?: boolean };
  /** More set-up, before Xvfb starts. */
  setUp?: (root: string) => void;
}

export interface PageRun {
  /** The page script, injected after the shared helpers (host-pages/common.js) unless `helpers` is false. */
  page: string;
  helpers?: boolean;
  /** Text between the helpers and the page script (values the page reads). */
  prelude?: string;
  /** The host's data folder, below the session's folder: "data" unless named. */
  data?: string;
  /** The first run's choices are made, in this language. */
  locale?: string;
  /** More stored values for the host's key-value folder, by key. */
  kv?: Record<string, string>;
  /** Where the host writes the page's messages: <root>/<page name>.jsonl unless given. */
  out?: string;
  env?: Record<string, string>;
  limitMs?: number;
}

export interface HostCheck {
  /** Whether the file's checks can run here (the describe's skipIf). */
  readonly ready: boolean;
  /** The session's folder. */
  readonly root: string;
  readonly display: string;
  /** The data server, when the file serves content. */
  readonly server: RunningDataServer | undefined;
  /** True while another program holds the profile's data-server port: the checks skip. */
  readonly portBusy: boolean;
  /** Runs the host once over a data folder with the page script; asserts that Xvfb came up. */
  run(options: PageRun): Promise<HostRun>;
}

/** Registers the file's set-up and tear-down; the returned session is filled once beforeAll has run. */
export function hostCheck({ name, needs = true, content, setUp }: HostCheckOptions): HostCheck {
  const ready = haveTestHost && needs && (!content || haveDataServer);
  let root = '';
  let xvfb: Xvfb | undefined;
  let server: RunningDataServer | undefined;
  let portBusy = false;

  beforeAll(async () => {
    if (!ready) return;
    if (content?.port === 'profile') {
      portBusy = await portTaken(PROFILE_PORT);
      if (portBusy) return;
    }
    root = mkdtempSync(join(tmpdir(), `brenquist-${name}-`));
    if (content) {
      const site = join(root, 'site');
      buildContentFolder(site);
      await content.prepare?.(site, root);
      const port = content.port === 'profile' ? PROFILE_PORT : 0;
      try {
        server = await startDataServer(site, join(root, 'server'), port, content.accessLog ? join(root, 'access.log') : undefined);
      } catch (error) {
        // another program took the port while the folder was built
        portBusy = port !== 0 && (await portTaken(port));
        if (portBusy) return;
        throw error;
      }
    }
    setUp?.(root);
    xvfb = await startXvfb();
  }, content ? 120_000 : 60_000);

  afterAll(async () => {
    await server?.stop();
    await xvfb?.stop();
    if (root) rmSync(root, { recursive: true, force: true });
  });

  return {
    ready,
    get root() {
      return root;
    },
    get display() {
      return xvfb?.display ?? '';
    },
    get server() {
      return server;
    },
    get portBusy() {
      return portBusy;
    },
    async run({ page, helpers = true, prelude, data = 'data', locale, kv = {}, out, env, limitMs }) {
      expect(xvfb, 'Xvfb did not start').toBeDefined();
      const dataHome = join(root, data);
      const kvDir = join(dataHome, 'app.brenquist.desktop', 'kv');
      const stored = Object.entries(locale ? { 'locale-preference': JSON.stringify(finishedFirstRun(locale)), ...kv } : kv);
      if (stored.length) mkdirSync(kvDir, { recursive: true });
      for (const [key, value] of stored) writeFileSync(join(kvDir, `${key}.json`), value);
      const script = join(root, basename(page));
      const parts = [helpers ? readFileSync(COMMON, 'utf8') : undefined, prelude, readFileSync(page, 'utf8')];
      writeFileSync(script, parts.filter((part) => part !== undefined).join('\n'));
      return runTestHost({ display: xvfb!.display, dataHome, script, out: out ?? join(root, `${basename(page, '.js')}.jsonl`), env, limitMs });
    },
  };
}

/**
 * A module and everything it imports as one page script for the host (an iife named `name`), built
 * against the deployment profile with `overrides` (the data origins of a server on a free port).
 */
export async function bundlePageScript(entry: string, name: string, outDir: string, overrides: Record<string, unknown>): Promise<string> {
  const profile = { ...JSON.parse(readFileSync(join(REPO, 'deploy/profile.json'), 'utf8')), ...overrides };
  const profileFile = join(outDir, '..', `${basename(outDir)}-profile.json`);
  mkdirSync(outDir, { recursive: true });
  writeFileSync(profileFile, JSON.stringify(profile));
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
      lib: { entry, formats: ['iife'], name, fileName: () => 'probe.js' },
    },
  });
  return join(outDir, 'probe.js');
}

/**
 * Photographs the host's screen whenever the page script reports a result named "shot" (its value names
 * the picture), into `dir` as host-<name>.png, a moment later so that the window has drawn the page's new
 * state (the page waits longer). Without ImageMagick's `import` nothing is taken. Returns the stop.
 */
export function photographOnRequest(out: string, display: string, dir: string, label: string): () => void {
  if (!existsSync('/usr/bin/import')) return () => undefined;
  mkdirSync(dir, { recursive: true });
  let seen = 0;
  const watcher = setInterval(() => {
    if (!existsSync(out)) return;
    const lines = readFileSync(out, 'utf8').split('\n').filter((l) => l.includes('"shot"'));
    for (; seen < lines.length; seen++) {
      const file = join(dir, `host-${(JSON.parse(lines[seen]) as { result: string }).result}.png`);
      setTimeout(() => {
        execFileSync('/usr/bin/import', ['-display', display, '-window', 'root', file]);
        console.log(`${label} host screenshot: ${file}`);
      }, 1200);
    }
  }, 200);
  return () => clearInterval(watcher);
}
