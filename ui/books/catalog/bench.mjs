// Figures for the catalogue: how long the first use of every book index takes (normalising the built-in
// files) and the reading-order queries after it. Run from ui/: node books/catalog/bench.mjs [rounds]
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const ui = fileURLToPath(new URL('../../', import.meta.url));
const rounds = Number(process.argv[2] ?? 20);
const server = await createServer({
  configFile: false,
  root: ui,
  logLevel: 'error',
  server: { middlewareMode: true, hmr: false },
  resolve: { alias: { '@deploy/profile.json': fileURLToPath(new URL('../../../deploy/profile.json', import.meta.url)) } },
});
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const first = [];
const orders = [];
try {
  for (let r = 0; r < rounds; r++) {
    server.moduleGraph.invalidateAll();
    const m = await server.ssrLoadModule('/books/catalog/index.ts');
    let t = performance.now();
    for (const key of [...m.BOOK_KEYS, 'qtb']) m.getBookIndex(key);
    first.push(performance.now() - t);
    t = performance.now();
    for (const key of m.BOOK_KEYS) m.adjacentItems(key, m.availableItemOrder(key)[0]);
    orders.push(performance.now() - t);
  }
} finally {
  await server.close();
}
console.log(`all 33 indexes, first use: median ${median(first).toFixed(1)} ms over ${rounds} rounds`);
console.log(`reading order and neighbours of every book: median ${median(orders).toFixed(1)} ms`);
