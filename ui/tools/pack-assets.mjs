// Packs a folder of built interface files into the host's asset blob: every file Brotli-compressed,
// keyed by its path inside the folder with a leading "/".
//
//   node tools/pack-assets.mjs <folder> <blob>
//
// Blob layout: "BQA1", u32 little-endian length L, L bytes of JSON index
// [{path, offset, size, raw}], then the data area (offsets relative to its start).
import { readdirSync, readFileSync, statSync, writeFileSync, mkdirSync, renameSync } from 'node:fs';
import { join, relative, sep, dirname } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const [folder, blobPath] = process.argv.slice(2);
if (!folder || !blobPath) {
  console.error('usage: pack-assets.mjs <folder> <blob>');
  process.exit(2);
}

function walk(dir) {
  const out = [];
  for (const name of readdirSync(dir).sort()) {
    const full = join(dir, name);
    const st = statSync(full);
    if (st.isDirectory()) out.push(...walk(full));
    else if (st.isFile()) out.push(full);
  }
  return out;
}

const index = [];
const chunks = [];
let offset = 0;
let rawTotal = 0;
for (const file of walk(folder)) {
  const raw = readFileSync(file);
  // The best quality for small files; large scripts use a faster level that packs almost as well.
  const quality = raw.length > 512 * 1024 ? 9 : 11;
  const packed = brotliCompressSync(raw, {
    params: { [constants.BROTLI_PARAM_QUALITY]: quality, [constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
  });
  const key = '/' + relative(folder, file).split(sep).join('/');
  index.push({ path: key, offset, size: packed.length, raw: raw.length });
  chunks.push(packed);
  offset += packed.length;
  rawTotal += raw.length;
}
if (!index.some((e) => e.path === '/index.html')) {
  console.error(`pack-assets: ${folder} has no index.html`);
  process.exit(1);
}
const indexText = Buffer.from(JSON.stringify(index), 'utf8');
const head = Buffer.alloc(8);
head.write('BQA1', 0, 'ascii');
head.writeUInt32LE(indexText.length, 4);
mkdirSync(dirname(blobPath), { recursive: true });
writeFileSync(blobPath + '.partial', Buffer.concat([head, indexText, ...chunks]));
renameSync(blobPath + '.partial', blobPath);
console.log(`pack-assets: ${index.length} files, ${rawTotal} bytes packed into ${offset} bytes`);
