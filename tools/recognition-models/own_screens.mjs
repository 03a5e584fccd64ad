// node tools/recognition-models/own_screens.mjs OUT_DIR: screenshots of the application's own screens
// (play, study viewer, game review) in several skins, sizes and themes, with their marks (last move,
// arrows, selection and target dots), as a set for recognition_eval: OUT_DIR/NNNN-own-SCREEN.png (the
// whole window, kind "own"), OUT_DIR/NNNN-own-SCREEN-board.png (the board cut out with a few pixels
// around it, kind "own-board") and OUT_DIR/labels.json ({file, kind, screen, size, corners, rows, hidden}).
// The truth is read from the page: each piece's square from where it is drawn, the grid corners from the
// board's box, and the points that something drawn over the board covers (a popup, a row of buttons) as
// `hidden` [[row, col], ...]: no reader can see them, so the scores leave them out.
import { mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const ui = join(repo, 'ui');
const need = createRequire(join(ui, 'package.json'));
const { createServer } = await import(pathToFileURL(need.resolve('vite')).href);
const { chromium } = need('playwright-core');

const out = process.argv[2];
mkdirSync(out, { recursive: true });
const SKINS = [
  ['pc-board-2', 'pc-piece-10'], // the default
  ['engraved-wood', 'engraved-wood'],
  ['shark-dark-wood', 'shark-dark-wood'],
  ['pc-board-5', 'pc-piece-7'],
  ['pc-board-12', 'pc-piece-13'],
  ['pc-board-31', 'pc-piece-4'],
];
const SIZES = [
  [1100, 800],
  [800, 600],
];
const LABEL = { Tg: 'k', S: 'a', T: 'b', M: 'n', X: 'r', P: 'c', C: 'p' };

/** Clicks the squares of a move on the unflipped board (row 0 at the bottom). */
async function press(page, board, uci) {
  const box = await page.getByTestId(board).boundingBox();
  for (const [file, rank] of [
    [uci[0], uci[1]],
    [uci[2], uci[3]],
  ]) {
    const col = 'abcdefghi'.indexOf(file);
    await page.mouse.click(box.x + (box.width / 9) * (col + 0.5), box.y + box.height - (box.height / 10) * (Number(rank) + 0.5));
    await page.waitForTimeout(150);
  }
}

// Each screen: its page, the board's test id, and what is done on it before the picture (step 0, 1, 2).
const SCREENS = {
  play: {
    page: 'e2e/engine/engine.html',
    query: 'scenario=game',
    board: 'play-board',
    steps: async (page, step) => {
      if (step >= 1) await press(page, 'play-board', 'h2e2'); // the engine answers, with its last-move marks
      if (step >= 1) await page.waitForTimeout(800);
      if (step === 2) {
        const box = await page.getByTestId('play-board').boundingBox();
        await page.mouse.click(box.x + (box.width / 9) * 1.5, box.y + box.height - (box.height / 10) * 0.5); // a horse selected
      }
    },
  },
  viewer: {
    page: 'e2e/viewer/index.html',
    query: 'lang=en',
    board: 'cuc-board',
    steps: async (page, step) => {
      for (let i = 0; i < step * 3; i++) {
        if (await page.getByTestId('ctl-next').isDisabled()) break;
        await page.getByTestId('ctl-next').click();
        await page.waitForTimeout(200);
      }
    },
  },
  review: {
    page: 'e2e/review/review.html',
    query: '',
    board: 'review-board',
    steps: async (page, step) => {
      for (let i = 0; i < step * 4; i++) {
        await page.getByTestId('review-forward').click();
        await page.waitForTimeout(150);
      }
    },
  },
};

const server = await createServer({
  root: ui,
  configFile: join(ui, 'vite.config.ts'),
  logLevel: 'error',
  server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, fs: { allow: [repo] } },
});
await server.listen();
const origin = `http://127.0.0.1:${server.httpServer.address().port}`;
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
});
const items = [];
try {
  let n = 0;
  for (const [name, screen] of Object.entries(SCREENS))
    for (const [k, skins] of SKINS.entries()) {
      const [width, height] = SIZES[k % 2];
      const theme = k % 3 === 2 ? 'dark' : 'light';
      const step = k % 3;
      const page = await browser.newPage({ viewport: { width, height }, deviceScaleFactor: 1 });
      // the viewer's page reads its preferences from the browser's storage, the others from the fake host
      await page.addInitScript(
        ([key, value]) => window.localStorage.setItem(`brenquist\\${key}`, value),
        ['board-skin-preference', JSON.stringify({ state: { boardSkin: skins[0], pieceSkin: skins[1] }, version: 0 })],
      );
      // the development server prepares its modules on the first visit, slowly on a busy machine
      await page.goto(`${origin}/${screen.page}?${screen.query}&theme=${theme}&skins=${skins.join(',')}`, { timeout: 300_000 });
      await page.getByTestId(screen.board).waitFor({ timeout: 60_000 });
      await page.waitForTimeout(1000);
      await screen.steps(page, step);
      await page.waitForTimeout(600);
      const truth = await page.evaluate(
        ([id, labels]) => {
          const board = document.querySelector(`[data-testid="${id}"]`);
          const r = board.getBoundingClientRect();
          const cell = r.width / 9;
          const rows = Array.from({ length: 10 }, () => Array(9).fill('.'));
          for (const el of board.querySelectorAll('[data-square-piece]')) {
            const b = el.getBoundingClientRect();
            const col = Math.round((b.left + b.width / 2 - r.left - cell / 2) / cell);
            const row = Math.round((b.top + b.height / 2 - r.top - cell / 2) / cell);
            const [side, type] = el.getAttribute('data-square-piece').split(':');
            rows[row][col] = side === 'red' ? labels[type].toUpperCase() : labels[type];
          }
          const x0 = r.left + cell / 2;
          const y0 = r.top + cell / 2;
          // a point is hidden when something outside the board lies over its middle (where a piece's
          // character is) or over most of its piece's disc
          const over = (x, y) => {
            const el = document.elementFromPoint(x, y);
            return el !== null && !board.contains(el);
          };
          const hidden = [];
          for (let row = 0; row < 10; row++)
            for (let col = 0; col < 9; col++) {
              let covered = 0;
              for (const dy of [-0.3, 0, 0.3])
                for (const dx of [-0.3, 0, 0.3]) covered += over(x0 + (col + dx) * cell, y0 + (row + dy) * cell) ? 1 : 0;
              if (covered >= 5 || over(x0 + col * cell, y0 + row * cell)) hidden.push([row, col]);
            }
          return {
            hidden,
            rows: rows.map((row) => row.join('')),
            corners: [
              [x0, y0],
              [x0 + 8 * cell, y0],
              [x0, y0 + 9 * cell],
              [x0 + 8 * cell, y0 + 9 * cell],
            ],
          };
        },
        [screen.board, LABEL],
      );
      const id = String(n++).padStart(4, '0');
      const file = `${id}-own-${name}.png`;
      await page.screenshot({ path: join(out, file) });
      // the board alone, as a player would cut it out of the screen (its box and a little around it)
      const box = await page.getByTestId(screen.board).boundingBox();
      const pad = 6 + 6 * (k % 3);
      const clip = {
        x: Math.max(0, Math.floor(box.x - pad)),
        y: Math.max(0, Math.floor(box.y - pad)),
      };
      clip.width = Math.min(width, Math.ceil(box.x + box.width + pad)) - clip.x;
      clip.height = Math.min(height, Math.ceil(box.y + box.height + pad)) - clip.y;
      const boardFile = `${id}-own-${name}-board.png`;
      await page.screenshot({ path: join(out, boardFile), clip });
      await page.close();
      items.push({ file, kind: 'own', screen: name, skins, size: [width, height], ...truth });
      items.push({
        file: boardFile,
        kind: 'own-board',
        screen: name,
        skins,
        size: [clip.width, clip.height],
        rows: truth.rows,
        hidden: truth.hidden,
        corners: truth.corners.map(([x, y]) => [x - clip.x, y - clip.y]),
      });
      console.log(file, skins.join(','), theme, truth.rows.join('/'), truth.hidden.length ? `hidden ${JSON.stringify(truth.hidden)}` : '');
    }
} finally {
  await browser.close();
  await server.close();
}
writeFileSync(join(out, 'labels.json'), JSON.stringify(items, null, 1));
