// @vitest-environment node
// The committed catalogue files are exactly what the generator writes from the manifest.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';

const repo = fileURLToPath(new URL('../../../', import.meta.url));
const committed = join(repo, 'content/catalog');
const out = mkdtempSync(join(tmpdir(), 'brenquist-catalog-'));
afterAll(() => rmSync(out, { recursive: true, force: true }));

function listFiles(root: string, dir = root): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? listFiles(root, join(dir, e.name)) : [relative(root, join(dir, e.name))],
  );
}

describe('catalogue generator', () => {
  // The generator runs as its own process over the whole content: seconds alone, far more on a busy machine.
  it('writes the committed files again, byte for byte', () => {
    execFileSync(process.execPath, [join(repo, 'tools/content/catalog.mjs'), out], { stdio: 'pipe' });
    const generated = listFiles(out).sort();
    // The manifest, this folder's notes and the opening database's session titles are not generated.
    const present = listFiles(committed)
      .filter((f) => f !== 'manifest.json' && f !== 'README.md' && !f.startsWith('sessions/'))
      .sort();
    expect(generated).toEqual(present);
    expect(generated.filter((f) => f.startsWith('books/'))).toHaveLength(32);
    for (const file of generated) {
      expect(readFileSync(join(out, file), 'utf8'), file).toBe(readFileSync(join(committed, file), 'utf8'));
    }
  }, 120_000);
});
