// The pipeline's throughput: `node tools/content/make-items.mjs --bench <unpacked sources> [count]`.
// Prints games per second through reading (importers), replay and record writing (rules, notation,
// verification), and mate proofs per second with the engine.

import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { UciEngine } from './engine';
import { proveMate } from './mate';
import { buildRecord, fenOf, firstChoiceUcis, mateMark, playLine, positionFromFen, verifyRecord } from './record';
import { NETWORK } from './run';
import { readSource } from './sources';

const REPO = fileURLToPath(new URL('../../../', import.meta.url));

export async function main(args: string[]) {
  const [sources, countText] = args;
  const count = Number(countText ?? 2000);
  const dir = join(sources, 'Dataset/對局/大師對局/以開局分類/中炮局');
  const names = readdirSync(dir).sort().slice(0, count);
  const bytes = names.map((n) => new Uint8Array(readFileSync(join(dir, n))));
  let t = performance.now();
  const games = bytes.flatMap((b, i) => readSource(names[i], b).games);
  const readSecs = (performance.now() - t) / 1000;
  t = performance.now();
  let halfMoves = 0;
  let kept = 0;
  for (const [i, g] of games.entries()) {
    const built = buildRecord(g.fen, g.tree, { id: i + 1, title: '' }, { strict: true, variations: false });
    if (!built.ok || verifyRecord(built.record.cuc).length > 0) continue;
    kept += 1;
    halfMoves += built.record.mainUcis.length;
  }
  const recordSecs = (performance.now() - t) / 1000;
  console.log(`read:   ${games.length} games in ${readSecs.toFixed(2)} s = ${(games.length / readSecs).toFixed(0)} games/s`);
  console.log(`record: ${kept} games (${halfMoves} half-moves) in ${recordSecs.toFixed(2)} s = ${(kept / recordSecs).toFixed(0)} games/s`);

  // Mate proofs: positions one to three moves before the end of the mating exercises that end in mate.
  const mateDir = join(sources, 'Dataset/殺局_殺法_練習題');
  const fens: string[] = [];
  for (const n of readdirSync(mateDir).sort()) {
    const g = readSource(n, new Uint8Array(readFileSync(join(mateDir, n)))).games[0];
    const moves = g && playLine(positionFromFen(g.fen), firstChoiceUcis(g.tree));
    if (!moves || moves.length < 5 || !mateMark(moves[moves.length - 1].after)) continue;
    for (const k of [1, 3, 5]) fens.push(fenOf(moves[moves.length - k - 1].after));
    if (fens.length >= 30) break;
  }
  const engine = new UciEngine(join(REPO, 'build/bin/pikafish'));
  await engine.start({ EvalFile: NETWORK, Hash: 64, Threads: 1 });
  t = performance.now();
  let proven = 0;
  for (const fen of fens) {
    await engine.newGame();
    if (await proveMate(positionFromFen(fen), (f, d) => engine.search(f, d), { maxMoves: 7, budget: 200 })) proven += 1;
  }
  const mateSecs = (performance.now() - t) / 1000;
  engine.stop();
  console.log(`mates:  ${proven}/${fens.length} proven in ${mateSecs.toFixed(2)} s = ${(fens.length / mateSecs).toFixed(2)} positions/s`);
}
