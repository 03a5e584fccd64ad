// @vitest-environment node
// The content tool's output deciphers in the interface's decoder, and two packs of one file differ.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';
import { decryptDataJson } from './payload';

const repo = fileURLToPath(new URL('../../../', import.meta.url));

// The tool of the build that the test command made (BUILD_DIR, default build), or of any build folder.
function findTool(): string | null {
  const explicit = process.env.BRENQUIST_CONTENT_TOOL;
  if (explicit && existsSync(explicit)) return explicit;
  const candidates = [process.env.BUILD_DIR ?? 'build', ...readdirSync(repo).filter((d) => d.startsWith('build'))];
  for (const dir of candidates) {
    const path = join(dir.startsWith('/') ? dir : join(repo, dir), 'bin', 'brenquist-content');
    if (existsSync(path)) return path;
  }
  return null;
}

const tool = findTool();
const work = mkdtempSync(join(tmpdir(), 'brenquist-content-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

describe.skipIf(tool == null)('content tool output', () => {
  it('packs the authored items so that the interface deciphers them', () => {
    const source = join(repo, 'content', 'data', 'voded', 'thuan-phao', 's01', 'bai-001.json');
    const a = join(work, 'a.enc');
    const b = join(work, 'b.enc');
    execFileSync(tool!, ['pack', source, a]);
    execFileSync(tool!, ['pack', source, b]);
    const bytesA = new Uint8Array(readFileSync(a));
    const bytesB = new Uint8Array(readFileSync(b));
    expect(decryptDataJson(bytesA)).toBe(readFileSync(source, 'utf8'));
    expect(decryptDataJson(bytesB)).toBe(readFileSync(source, 'utf8'));
    expect(Buffer.from(bytesA.subarray(4, 16)).equals(Buffer.from(bytesB.subarray(4, 16)))).toBe(false);
  });

  it('builds a server folder whose every file deciphers', () => {
    const out = join(work, 'site');
    execFileSync(tool!, ['build', join(repo, 'content'), out]);
    const item = new Uint8Array(readFileSync(join(out, 'data', 'tolvaren', 'cuc-01.enc')));
    const record = JSON.parse(decryptDataJson(item));
    expect(record.id).toBe(1);
    expect(record.mainline.moves.length).toBeGreaterThan(0);
    // One of the items the content pipeline made, with its comment set.
    const made = JSON.parse(decryptDataJson(new Uint8Array(readFileSync(join(out, 'data', 'quat-trung-bi', 'quyen-1', 'cuc-01.enc')))));
    expect(made).toEqual(JSON.parse(readFileSync(join(repo, 'content/data/quat-trung-bi/quyen-1/cuc-01.json'), 'utf8')));
    expect(JSON.parse(decryptDataJson(new Uint8Array(readFileSync(join(out, 'data', 'quat-trung-bi', 'quyen-1', 'comments.en.enc')))))).toBeTypeOf('object');
  }, 120_000);
});
