// @vitest-environment node
// The interface build's page generation and asset packing, run as the build runs them.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync } from 'node:zlib';

const TOOLS = new URL('.', import.meta.url).pathname;
let dir = '';

beforeEach(() => {
  dir = mkdtempSync(join(tmpdir(), 'bq-ui-tools-'));
  mkdirSync(join(dir, 'dist', 'assets'), { recursive: true });
  writeFileSync(join(dir, 'dist', 'index.html'), '<!doctype html><title>Brenquist</title>');
  writeFileSync(join(dir, 'dist', 'assets', 'entry-abc.js'), 'console.log("x")'.repeat(1000));
});
afterEach(() => rmSync(dir, { recursive: true, force: true }));

function genPages(routes: unknown) {
  const list = join(dir, 'routes.json');
  writeFileSync(list, JSON.stringify(routes));
  return execFileSync('node', [join(TOOLS, 'gen-pages.mjs'), join(dir, 'dist'), list], { encoding: 'utf8', stdio: 'pipe' });
}

describe('gen-pages', () => {
  it('writes one loading page per route file, a not-found page and a site map', () => {
    genPages(['/', '/library', '/book/[bookKey]/[id]', '/dev/engine-test']);
    const index = readFileSync(join(dir, 'dist', 'index.html'), 'utf8');
    for (const page of ['library.html', 'book/[bookKey]/[id].html', 'dev/engine-test.html', '404.html'])
      expect(readFileSync(join(dir, 'dist', page), 'utf8')).toBe(index);
    const map = readFileSync(join(dir, 'dist', '_sitemap.html'), 'utf8');
    expect(map).toContain('<a href="/library">/library</a>');
    expect(map).toContain('<a href="/book/[bookKey]/[id]">');
  });

  it('without a route list writes only the index, not-found and site-map pages', () => {
    execFileSync('node', [join(TOOLS, 'gen-pages.mjs'), join(dir, 'dist'), join(dir, 'absent.json')]);
    expect(existsSync(join(dir, 'dist', '404.html'))).toBe(true);
    expect(existsSync(join(dir, 'dist', '_sitemap.html'))).toBe(true);
    expect(existsSync(join(dir, 'dist', 'library.html'))).toBe(false);
  });

  it.each([['../escape'], ['/a/../../b'], ['library'], ['/a b']])('refuses the route path %s', (route) => {
    expect(() => genPages([route])).toThrow();
  });
});

describe('pack-assets', () => {
  it('packs every file Brotli-compressed under its path with a leading slash', () => {
    genPages(['/library']);
    const blob = join(dir, 'assets.bin');
    execFileSync('node', [join(TOOLS, 'pack-assets.mjs'), join(dir, 'dist'), blob]);
    const bytes = readFileSync(blob);
    expect(bytes.subarray(0, 4).toString('ascii')).toBe('BQA1');
    const indexLength = bytes.readUInt32LE(4);
    const index = JSON.parse(bytes.subarray(8, 8 + indexLength).toString('utf8')) as Array<{
      path: string;
      offset: number;
      size: number;
      raw: number;
    }>;
    const area = bytes.subarray(8 + indexLength);
    expect(index.map((e) => e.path).sort()).toEqual(
      ['/404.html', '/_sitemap.html', '/assets/entry-abc.js', '/index.html', '/library.html'].sort(),
    );
    for (const e of index) {
      const plain = brotliDecompressSync(area.subarray(e.offset, e.offset + e.size));
      expect(plain.length).toBe(e.raw);
      expect(plain.equals(readFileSync(join(dir, 'dist', e.path.slice(1))))).toBe(true);
    }
  });

  it('refuses a folder without an index page', () => {
    rmSync(join(dir, 'dist', 'index.html'));
    expect(() => execFileSync('node', [join(TOOLS, 'pack-assets.mjs'), join(dir, 'dist'), join(dir, 'x.bin')], { stdio: 'pipe' })).toThrow();
  });
});
