// Runs the memory bench: `node e2e/shell/memory-bench.mjs [runs]` from ui/ (1 run by default). Needs the
// test build of the host and Xvfb (see e2e/shell/xvfb.ts). The bench is TypeScript; Vite's module runner
// loads it.
import { runnerImport } from 'vite';
import { fileURLToPath } from 'node:url';

const entry = fileURLToPath(new URL('./memory.bench.ts', import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: 'error' });
await module.main(process.argv.slice(2));
