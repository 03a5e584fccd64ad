// Runs the hostile-inputs bench of user books: `node e2e/userBooks/bench.mjs [--quick]` from ui/. Needs
// Debian's chromium. The bench is TypeScript; Vite's module runner loads it.
import { runnerImport } from 'vite';
import { fileURLToPath } from 'node:url';

const entry = fileURLToPath(new URL('./hugeInputs.bench.ts', import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: 'error' });
await module.main(process.argv.slice(2));
