// Memory of the real application through every screen: the test build of the host under Xvfb, started
// over an empty data folder (the language screen first), driven by a page script through the first run,
// the library, the longest book's whole list, a book game, the solve trainer, the opening database, the
// history, the settings with their skin pictures, a game against the engine, a game review, the board
// editor, the saved positions, adding a book, the review list, and back home. After each step the page
// keeps still while the bench reads the resident memory of the host and every process below it (the web
// view's web and network processes, the engine). Prints the figures; asserts nothing about them.
//
//   node e2e/shell/memory-bench.mjs [runs]     (from ui/; needs the test build of the host and Xvfb)
//
// The book games come from a local data server on the profile's port (started here over the authored
// content unless something already listens there, such as `scripts/local-profile.sh start`).

import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { REPO, buildContentFolder, haveDataServer, startDataServer, type RunningDataServer } from '../content/dataServer';
import { TEST_HOST, exited, haveTestHost, startXvfb } from './xvfb';

const COMMON = fileURLToPath(new URL('./host-pages/common.js', import.meta.url));
const FEN0 = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
/** How long the page keeps still after a step; the bench samples in the middle of it. */
const QUIET_MS = 3000;
const SAMPLE_AFTER_MS = 2000;

// The page script (after common.js). `step(name)` reports a phase and keeps still.
const PAGE = `
const step = async (name) => {
  report({ type: 'phase', name });
  await sleep(${QUIET_MS});
};
async function until(pred, limitMs) {
  for (let waited = 0; waited < limitMs; waited += 25) {
    if (pred()) return true;
    await sleep(25);
  }
  return false;
}
const playAttr = (name) => document.querySelector('[data-testid="play-state"]')?.getAttribute('data-' + name) ?? '';
function pressSquare(uciSquare) {
  const board = document.querySelector('[data-testid="play-board"]');
  const box = board.getBoundingClientRect();
  const x = box.left + (box.width / 9) * ('abcdefghi'.indexOf(uciSquare[0]) + 0.5);
  const y = box.top + box.height - (box.height / 10) * (Number(uciSquare[1]) + 0.5);
  const target = document.elementFromPoint(x, y);
  for (const type of ['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click']) {
    const init = { bubbles: true, cancelable: true, clientX: x, clientY: y, pointerId: 1, isPrimary: true, button: 0 };
    target.dispatchEvent(type.startsWith('pointer') ? new PointerEvent(type, init) : new MouseEvent(type, init));
  }
}
// Opens every closed group of a list and scrolls it to its end in screenfuls, letting it render what
// comes into view, until nothing changes any more.
async function openAndScrollThrough(list) {
  let still = 0;
  let last = '';
  for (let i = 0; i < 2000 && still < 8; i++) {
    for (const header of list.querySelectorAll('[data-testid="catalog-group"][aria-expanded="false"]')) header.click();
    await sleep(40);
    list.scrollTop += list.clientHeight;
    await sleep(80);
    const now = [list.scrollTop, list.scrollHeight, list.querySelectorAll('[aria-expanded="false"]').length].join();
    still = now === last ? still + 1 : 0;
    last = now;
  }
}
(async () => {
  try {
    await waitFor('[data-testid="language-onboarding"]', 60000);
    await step('language screen after start');
    await click('[data-testid="language-en"]');
    await click('[data-testid="language-continue"]');
    await click('[data-testid="intro-skip"]');
    await waitFor('[data-testid="screen-home"]');
    await step('home');

    await click('[data-testid="tab-library"]');
    await waitFor('[data-testid="screen-library"]');
    await step('catalogue tab');

    // the longest book, every chapter opened and its whole list scrolled through
    goTo('/book/shi-qing-ya-qu');
    await waitFor('[data-testid="screen-book-catalog"], [data-testid="screen-book-guide"]');
    if (document.querySelector('[data-testid="guide-skip"]')) {
      await click('[data-testid="guide-skip"]');
      await sleep(300);
      goTo('/book/shi-qing-ya-qu');
    }
    await waitFor('[data-testid="catalog-list"]');
    const list = document.querySelector('[data-testid="catalog-list"]');
    await openAndScrollThrough(list);
    result('catalogueRowsInPage', document.querySelectorAll('[data-testid="catalog-row"]').length);
    await step('a book of 1,098 games scrolled through');

    goTo('/book/vkr/1');
    await waitFor('[data-testid="cuc-viewer"]', 60000);
    for (let i = 0; i < 12; i++) await pressKey('ArrowRight', 120);
    await step('a book game, 12 moves on');

    goTo('/book/vkr/2/solve');
    await waitFor('[data-testid="screen-solve"]', 60000);
    await step('solve trainer');

    goTo('/');
    await click('[data-testid="tab-voded"]');
    await click('[data-testid^="voded-family-"]');
    await click('[data-testid^="voded-session-"]');
    await waitFor('[data-testid^="voded-game-"]');
    goTo('/voded/thuan-phao/1/1');
    await waitFor('[data-testid="cuc-viewer"]', 60000);
    for (let i = 0; i < 12; i++) await pressKey('ArrowRight', 120);
    await step('openings: a family, a session, a game');

    goTo('/');
    await click('[data-testid="tab-history"]');
    await waitFor('[data-testid="screen-history"]');
    await step('history tab');

    await click('[data-testid="tab-explore"]');
    const picker = await waitFor('[data-testid="board-skin-picker"]');
    const images = [...picker.querySelectorAll('img')];
    images.forEach((img) => (img.loading = 'eager'));
    await Promise.all(images.map((img) => img.decode().catch(() => undefined)));
    await step('settings tab with every skin picture');

    goTo('/play');
    await click('[data-testid="level-0"]');
    await click('[data-testid="setup-confirm"]');
    await waitFor('[data-testid="play-state"]');
    if (!(await until(() => playAttr('status') === 'ready', 60000))) throw new Error('engine not ready: ' + playAttr('status'));
    for (const move of ['h2e2', 'h0g2', 'i0h0', 'b0c2']) {
      if (!(await until(() => playAttr('side') === 'red' && playAttr('searching') === '', 30000))) break;
      const before = Number(playAttr('moves'));
      pressSquare(move.slice(0, 2));
      await sleep(30);
      pressSquare(move.slice(2, 4));
      if (!(await until(() => Number(playAttr('moves')) > before, 5000))) break;
    }
    await until(() => playAttr('side') === 'red' && playAttr('searching') === '', 30000);
    result('playedPlies', Number(playAttr('moves')));
    await step('play: four moves against the engine');

    goTo('/game-review?fen=' + encodeURIComponent(FEN0) + '&moves=' + encodeURIComponent('h2e2 h9g7 h0g2 i9h9 i0h0 b9c7 g3g4 c6c5') + '&title=Bench');
    await waitFor('[data-testid="review-state"]');
    const reviewAttr = (name) => document.querySelector('[data-testid="review-state"]')?.getAttribute('data-' + name) ?? '';
    await until(() => reviewAttr('status') === 'done' || reviewAttr('status') === 'error', 120000);
    result('review', reviewAttr('status'));
    await step('game review of 8 plies, done');

    goTo('/board-setup');
    await waitFor('[data-testid="screen-board-setup"]');
    await step('board editor');

    goTo('/saved-positions');
    await waitFor('[data-testid="screen-saved-positions"]');
    await step('saved positions');

    goTo('/add-book');
    await waitFor('[data-testid="screen-add-book"]');
    await step('add a book');

    goTo('/review');
    await sleep(1000);
    await step('review list');

    goTo('/');
    await waitFor('[data-testid="screen-home"]');
    await step('back home');
    await sleep(15000);
    await step('back home, 20 s later');
  } catch (e) {
    result('error', e && e.message ? e.message + ' ' + (e.stack ?? '') : String(e));
  }
  report({ type: 'quit' });
})();
`;

/** Resident memory (MB) of a process tree, by kind of process. */
interface Sample {
  host: number;
  web: number;
  network: number;
  engine: number;
  other: number;
}

function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat: string;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;
    }
    const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    children.set(ppid, [...(children.get(ppid) ?? []), Number(name)]);
  }
  const out = [root];
  for (let i = 0; i < out.length; i++) out.push(...(children.get(out[i]) ?? []));
  return out;
}

function sample(root: number): Sample {
  const s: Sample = { host: 0, web: 0, network: 0, engine: 0, other: 0 };
  for (const pid of processTree(root)) {
    let status: string;
    try {
      status = readFileSync(`/proc/${pid}/status`, 'utf8');
    } catch {
      continue;
    }
    const rss = Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0) / 1024;
    const name = /^Name:\s+(.*)$/m.exec(status)?.[1] ?? '';
    if (pid === root) s.host += rss;
    else if (name.startsWith('WebKitWebProces')) s.web += rss;
    else if (name.startsWith('WebKitNetworkPr')) s.network += rss;
    else if (name === 'pikafish') s.engine += rss;
    else s.other += rss;
  }
  return s;
}

const webkitSum = (s: Sample) => s.host + s.web + s.network + s.other;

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

interface Run {
  phases: Array<{ name: string; at: Sample }>;
  results: Record<string, unknown>;
  status: number | null;
  stderr: string;
}

async function runOnce(root: string, display: string): Promise<Run> {
  const out = join(root, 'out.jsonl');
  const script = join(root, 'bench.js');
  writeFileSync(script, `const FEN0 = ${JSON.stringify(FEN0)};\n${readFileSync(COMMON, 'utf8')}\n${PAGE}`);
  rmSync(out, { force: true });
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: display,
    XDG_DATA_HOME: join(root, 'data'),
    BRENQUIST_TEST_SCRIPT: script,
    BRENQUIST_TEST_OUT: out,
  };
  delete env.WAYLAND_DISPLAY;
  let stderr = '';
  const host = spawn(TEST_HOST, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  host.stderr?.on('data', (chunk) => (stderr += String(chunk)));
  const phases: Run['phases'] = [];
  const results: Record<string, unknown> = {};
  let seen = 0;
  const poll = setInterval(() => {
    let lines: string[];
    try {
      lines = readFileSync(out, 'utf8').split('\n').filter(Boolean);
    } catch {
      return;
    }
    for (; seen < lines.length; seen++) {
      const message = JSON.parse(lines[seen]) as { type: string; name: string; result?: unknown };
      if (message.type === 'result') results[message.name] = message.result;
      if (message.type !== 'phase') continue;
      const entry = { name: message.name, at: sample(host.pid ?? 0) };
      phases.push(entry);
      setTimeout(() => (entry.at = sample(host.pid ?? 0)), SAMPLE_AFTER_MS);
    }
  }, 50);
  const status = await exited(host, 600_000);
  clearInterval(poll);
  if (existsSync(out)) {
    for (const line of readFileSync(out, 'utf8').split('\n').filter(Boolean)) {
      const message = JSON.parse(line) as { type: string; name: string; result?: unknown };
      if (message.type === 'result') results[message.name] = message.result;
    }
  }
  return { phases, results, status, stderr };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
const mb = (n: number) => `${Math.round(n)}`.padStart(6);

export async function main(args: string[]): Promise<void> {
  const runs = Math.max(1, Number(args[0] ?? 1) || 1);
  if (!haveTestHost) throw new Error('the test build of the host (and Xvfb) is needed');
  const profilePort = (JSON.parse(readFileSync(join(REPO, 'deploy', 'profile.json'), 'utf8')) as { dataServer: { port: number } }).dataServer.port;
  const root = mkdtempSync(join(tmpdir(), 'brenquist-memory-bench-'));
  let server: RunningDataServer | undefined;
  if (await portTaken(profilePort)) {
    console.log(`a data server already listens on port ${profilePort}: the bench reads the games from it`);
  } else {
    if (!haveDataServer) throw new Error('nginx, the content tool and the development CA are needed for the data server');
    buildContentFolder(join(root, 'site'));
    server = await startDataServer(join(root, 'site'), join(root, 'server'), profilePort);
  }
  const xvfb = await startXvfb();
  try {
    if (!xvfb) throw new Error('Xvfb did not start');
    const all: Run[] = [];
    for (let i = 0; i < runs; i++) {
      const dir = join(root, `run${i}`);
      mkdirSync(dir, { recursive: true });
      const run = await runOnce(dir, xvfb.display);
      if (run.results.error) console.error(`run ${i + 1}: ${String(run.results.error)}`);
      if (run.status !== 0) console.error(`run ${i + 1}: the host ended with ${run.status}\n${run.stderr.slice(-2000)}`);
      all.push(run);
    }
    const names = all[0].phases.map((p) => p.name);
    console.log(`resident memory (MB), median of ${runs} run(s); "host + WebKit" is the host and its web-view processes`);
    console.log(`${'step'.padEnd(44)} host+WebKit   host    web network engine`);
    for (const name of names) {
      const at = all.map((r) => r.phases.find((p) => p.name === name)?.at).filter((s): s is Sample => !!s);
      const m = (f: (s: Sample) => number) => median(at.map(f));
      console.log(`${name.padEnd(44)} ${mb(m(webkitSum))}      ${mb(m((s) => s.host))} ${mb(m((s) => s.web))} ${mb(m((s) => s.network))} ${mb(m((s) => s.engine))}`);
    }
    const first = all[0].results;
    console.log(`rows in the page after the long list: ${String(first.catalogueRowsInPage)}; plies played: ${String(first.playedPlies)}; review: ${String(first.review)}`);
  } finally {
    await xvfb?.stop();
    await server?.stop();
    rmSync(root, { recursive: true, force: true });
  }
}
