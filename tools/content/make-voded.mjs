// Makes the opening database's games from the committed dataset (content/sources) into a content folder
// that `brenquist-content build` enciphers (see content/README.md):
//   node tools/content/make-voded.mjs <out folder> [--sources <unpacked sources>] [--write-catalog] [--per-session N]
// Without --sources it unpacks the dataset's master games into a temporary folder beside <out> and removes
// them afterwards. Progress goes to standard error; the same dataset and pipeline give the same files.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = fileURLToPath(new URL('../../', import.meta.url));
const require = createRequire(join(repo, 'ui/package.json'));
const { runnerImport } = await import(require.resolve('vite'));

const args = process.argv.slice(2);
const out = args[0] && !args[0].startsWith('--') ? resolve(args[0]) : null;
if (!out) {
  console.error('usage: make-voded.mjs <out folder> [--sources <unpacked sources>] [--write-catalog] [--per-session N]');
  process.exit(2);
}
let sources = args.includes('--sources') ? resolve(args[args.indexOf('--sources') + 1]) : null;
let unpacked = null;
if (!sources) {
  mkdirSync(dirname(out), { recursive: true });
  unpacked = mkdtempSync(join(dirname(out), '.voded-sources-'));
  process.stderr.write('opening database: unpacking the master games of content/sources/practical-dataset-ccby.tar.xz\n');
  execFileSync('tar', ['-xJf', join(repo, 'content/sources/practical-dataset-ccby.tar.xz'), '-C', unpacked, './Dataset/對局/大師對局'], { stdio: 'inherit' });
  sources = unpacked;
}
try {
  const entry = fileURLToPath(new URL('./pipeline/vodedBuild.ts', import.meta.url));
  const { module } = await runnerImport(entry, { configFile: false, logLevel: 'error' });
  await module.main([sources, out, ...args.slice(1).filter((a, i, all) => a !== '--sources' && all[i - 1] !== '--sources')]);
} finally {
  if (unpacked) rmSync(unpacked, { recursive: true, force: true });
}
process.exit(process.exitCode ?? 0);
