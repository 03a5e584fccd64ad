// node tools/recognition-models/postprocessed.mjs <replies.jsonl> [--list]: the boards of recognition_eval's
// replies after the interface's own post-processing (ui/setup/recognition/postprocess.ts, bundled here
// as it is), against the truth put through the same steps. Prints, per kind of picture: boards fully
// right and squares right (--list: also the pictures read fully right). Points a picture hides (the label's
// `hidden`, under something drawn over the board) are left out.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const ui = join(repo, 'ui');
const { build } = await import(pathToFileURL(createRequire(join(ui, 'package.json')).resolve('vite')).href);

const out = mkdtempSync(join(tmpdir(), 'postprocessed-'));
try {
  await build({
    configFile: false,
    logLevel: 'error',
    root: ui,
    build: {
      outDir: out,
      minify: false,
      lib: { entry: join(ui, 'setup/recognition/postprocess.ts'), formats: ['es'], fileName: () => 'postprocess.mjs' },
    },
  });
  const { processRecognizeReply, layoutToUnorientedBoard, shouldRotateRecognizedBoard } = await import(pathToFileURL(join(out, 'postprocess.mjs')).href);

  const tallies = new Map();
  for (const line of readFileSync(process.argv[2], 'utf8').split('\n')) {
    if (!line.trim()) continue;
    const item = JSON.parse(line);
    const t = tallies.get(item.kind) ?? { pictures: 0, boards: 0, squares: 0, seen: 0 };
    tallies.set(item.kind, t);
    t.pictures += 1;
    // the picture's row 0 is the board's row 9 unless the truth is turned to put Red at the bottom
    const rotated = shouldRotateRecognizedBoard(layoutToUnorientedBoard(item.rows.map((r) => [...r])));
    const hidden = new Set((item.hidden ?? []).map(([r, c]) => (rotated ? r * 9 + 8 - c : (9 - r) * 9 + c)));
    t.seen += 90 - hidden.size;
    if (!item.reply) continue;
    const truth = processRecognizeReply({ layout: item.rows.map((r) => [...r]) }).board;
    let got;
    try {
      got = processRecognizeReply(item.reply).board;
    } catch {
      continue;
    }
    let right = 0;
    for (let row = 0; row < 10; row++)
      for (let col = 0; col < 9; col++)
        if (!hidden.has(row * 9 + col)) right += JSON.stringify(truth[row][col]) === JSON.stringify(got[row][col]) ? 1 : 0;
    t.squares += right;
    t.boards += right === 90 - hidden.size ? 1 : 0;
    if (right === 90 - hidden.size && process.argv.includes('--list')) console.log('right:', item.file);
  }
  console.log('after the interface post-processing');
  console.log(`${'kind'.padEnd(11)} ${'pictures'.padStart(8)} ${'boards right %'.padStart(14)} ${'squares right %'.padStart(15)}`);
  for (const [kind, t] of tallies)
    console.log(
      `${kind.padEnd(11)} ${String(t.pictures).padStart(8)} ${((100 * t.boards) / t.pictures).toFixed(1).padStart(14)} ${((100 * t.squares) / t.seen).toFixed(2).padStart(15)}`,
    );
} finally {
  rmSync(out, { recursive: true, force: true });
}
