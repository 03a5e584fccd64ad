// Writes the hand-written showcase items (the Tolvaren book) from tools/content/showcase:
//   node tools/content/make-showcase.mjs
// The sources are TypeScript built on the interface's rules; Vite's module runner loads them.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { runnerImport } = await import(require.resolve('vite'));
const entry = fileURLToPath(new URL('./showcase/make.ts', import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: 'error' });
await module.main();
process.exit(0);
