// Makes the book items from the unpacked content sources (see content/README.md):
//   node tools/content/make-items.mjs <unpacked sources> [--engine <binary>] [--only <book key>…]
//   node tools/content/make-items.mjs --bench <unpacked sources>    prints the pipeline's throughput
//   node tools/content/make-items.mjs --recomment [<book folder>…]   writes the committed items' comments again
//   node tools/content/make-items.mjs --audit [--all]    checks the comments of the committed items against the positions
//   node tools/content/make-items.mjs --claims [--depth 18] [--screen 12] [--engines 3] [--only <folder>]   re-checks the engine's claims of the committed items
// The pipeline is TypeScript built on the interface's importers and rules; Vite's module runner loads it.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { runnerImport } = await import(require.resolve('vite'));
const bench = process.argv[2] === '--bench';
const recomment = process.argv[2] === '--recomment';
const auditing = process.argv[2] === '--audit';
const claims = process.argv[2] === '--claims';
const entry = fileURLToPath(new URL(bench ? './pipeline/bench.ts' : recomment ? './pipeline/recomment.ts' : auditing ? './pipeline/audit.ts' : claims ? './pipeline/claims.ts' : './pipeline/run.ts', import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: 'error' });
await module.main(process.argv.slice(bench || recomment || auditing || claims ? 3 : 2));
process.exit(process.exitCode ?? 0);
