// Shared by the checks that run the real desktop host: where the test build of the host is, and an
// Xvfb server on a display number that the server picks itself (so that checks running side by side
// never share or steal a display).

import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const REPO = fileURLToPath(new URL('../../..', import.meta.url));

/** The test build of the host: BRENQUIST_TEST_HOST, else <repo>/<BUILD_DIR or "build">/bin/brenquist-test-host. */
export const TEST_HOST =
  process.env.BRENQUIST_TEST_HOST ?? join(REPO, process.env.BUILD_DIR ?? 'build', 'bin', 'brenquist-test-host');

export const haveTestHost = existsSync(TEST_HOST) && existsSync('/usr/bin/Xvfb');

/** Resolves with the exit status (128 for a signal) or null when `limitMs` passed and it was killed. */
export function exited(child: ChildProcess, limitMs: number): Promise<number | null> {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve(child.exitCode);
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      resolve(null);
    }, limitMs);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve(code ?? (signal ? 128 : null));
    });
  });
}

export interface Xvfb {
  /** The DISPLAY value, e.g. ":3". */
  display: string;
  stop(): Promise<void>;
}

/** Starts Xvfb on the first free display; undefined when it does not come up within `limitMs`. */
export function startXvfb(limitMs = 10_000): Promise<Xvfb | undefined> {
  return new Promise((resolve) => {
    const child = spawn('/usr/bin/Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let text = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      resolve(undefined);
    }, limitMs);
    child.stdio[3]?.on('data', (chunk) => {
      text += String(chunk);
      if (!text.includes('\n')) return;
      clearTimeout(timer);
      resolve({
        display: `:${text.trim()}`,
        stop: async () => {
          child.kill('SIGTERM');
          await exited(child, 10_000);
        },
      });
    });
    child.on('exit', () => {
      clearTimeout(timer);
      resolve(undefined);
    });
    child.on('error', () => {
      clearTimeout(timer);
      resolve(undefined);
    });
  });
}

export interface HostRun {
  /** Exit status, or null when the host was killed after the time limit. */
  status: number | null;
  /** The results the page script reported, by name. */
  results: Record<string, unknown>;
  stderr: string;
}

export interface HostRunOptions {
  display: string;
  /** XDG_DATA_HOME of the run: the host keeps its data below it. */
  dataHome: string;
  /** The page script the test build injects into every page. */
  script: string;
  /** Where the test build writes the page script's messages, one JSON object a line. */
  out: string;
  env?: Record<string, string>;
  limitMs?: number;
}

/** Runs the test build of the host once with a page script and collects what the script reported. */
export async function runTestHost({ display, dataHome, script, out, env: extra = {}, limitMs = 90_000 }: HostRunOptions): Promise<HostRun> {
  rmSync(out, { force: true });
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    ...extra,
    DISPLAY: display,
    XDG_DATA_HOME: dataHome,
    BRENQUIST_TEST_SCRIPT: script,
    BRENQUIST_TEST_OUT: out,
  };
  delete env.WAYLAND_DISPLAY;
  let stderr = '';
  const host = spawn(TEST_HOST, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  host.stderr?.on('data', (chunk) => (stderr += String(chunk)));
  const status = await exited(host, limitMs);
  const results: Record<string, unknown> = {};
  if (existsSync(out)) {
    for (const line of readFileSync(out, 'utf8').split('\n')) {
      try {
        const message = JSON.parse(line);
        if (message.type === 'result') results[message.name] = message.result;
      } catch {
        // not a message
      }
    }
  }
  return { status, results, stderr };
}
