// Runs the engine reply-time bench: `node e2e/engine/bench.mjs [moves] [levels]` from ui/, e.g.
// `node e2e/engine/bench.mjs 50 1,2,14,18`. Needs the test build of the host and Xvfb (see
// e2e/shell/xvfb.ts). The bench is TypeScript; Vite's module runner loads it.
import { runnerImport } from 'vite';
import { fileURLToPath } from 'node:url';

const entry = fileURLToPath(new URL('./replyTime.bench.ts', import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: 'error' });
await module.main(process.argv.slice(2));
