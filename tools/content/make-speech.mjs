// Makes the spoken comments of the books that speak (see content/README.md, "Spoken comments"):
//   node tools/content/make-speech.mjs <content folder> <server folder> [--cache <folder>] [--jobs N] [--only <book key>…]
// The generator is TypeScript built on the interface's own item reader, comment localisation and clip
// names; Vite's module runner loads it.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { runnerImport } = await import(require.resolve('vite'));
const entry = fileURLToPath(new URL('./speech/run.ts', import.meta.url));
const { module } = await runnerImport(entry, { configFile: false, logLevel: 'error' });
await module.main(process.argv.slice(2));
process.exit(0);
