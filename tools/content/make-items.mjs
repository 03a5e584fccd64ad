// Makes the book items from the unpacked content sources (see content/README.md):
//   node tools/content/make-items.mjs <unpacked sources> [--engine <binary>] [--only <book key>…]
//   node tools/content/make-items.mjs --bench <unpacked sources>    prints the pipeline's throughput
// The pipeline is TypeScript built on the interface's importers and rules; Vite's module runner loads it.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { runnerImport } = await import(require.resolve('vite'));
const bench = process.argv[2] === '--bench';
const entry = fileURLToPath(new URL(bench ? './pipeline/bench.ts' : './pipeline/run.ts', import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: 'error' });
await module.main(process.argv.slice(bench ? 3 : 2));
process.exit(0);
