// Runs the importer bench: `node setup/import/bench/run.mjs` from ui/. The bench is TypeScript; Vite's module
// runner loads it, so no extra tool is needed.
import { runnerImport } from 'vite';
import { fileURLToPath } from 'node:url';

const entry = fileURLToPath(new URL('./importers.bench.ts', import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: 'error' });
await module.main(process.argv.slice(2));
