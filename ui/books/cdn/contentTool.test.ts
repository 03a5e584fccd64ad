// @vitest-environment node
// The content tool's output deciphers in the interface's decoder, and two packs of one file differ; game
// records committed packed are served as the full records.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';
import { decryptDataJson } from './payload';
import { isPacked, recordSourceText, unpackRecord } from '../../../tools/content/pipeline/packedRecord';
import { replay } from '../../board/rules/game';
import { resolveStack, type Cuc } from '../study';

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
    // A master game committed packed: served as the full record, which replays.
    const packed = JSON.parse(readFileSync(join(repo, 'content/data/bu-ju-ding-shi/bai-001.json'), 'utf8'));
    expect(isPacked(packed)).toBe(true);
    const served = decryptDataJson(new Uint8Array(readFileSync(join(out, 'data', 'bu-ju-ding-shi', 'bai-001.enc'))));
    expect(served).toBe(`${JSON.stringify(unpackRecord(packed))}\n`);
    const game = JSON.parse(served) as Cuc;
    const line = resolveStack(game, 0, [{ type: 'main' }]);
    expect(replay(line.startState, line.moves).filter((e) => e.error)).toEqual([]);
    expect(line.moves.length).toBe(packed.mainline.moves.length);
  }, 120_000);
});

describe('packed game records', () => {
  const pair = (step: number, extra: object = {}) => ({ step, red: 'P2-5', black: 'M8.7', redFromTo: [[7, 2], [4, 2]], blackFromTo: [[7, 9], [6, 7]], ...extra });
  const cuc = (moves: object[], extra: object = {}): Cuc => ({ id: 3, title: 't', mainline: { label: 't', endsAtFigure: 1, moves }, ...extra }) as Cuc;

  it.each([
    ['a plain game with comments and a result', cuc([pair(1), pair(2, { note: '将军。' }), { step: 3, red: 'X1-2', black: null, redFromTo: [[8, 0], [7, 0]], result: 'red-wins', comment: 'c' }]), true],
    ['a line whose steps do not run 1, 2, 3', cuc([pair(1), pair(3)]), false],
    ['a game with footnotes', cuc([pair(1, { footnotes: ['1'] })], { mainline: { label: 't', endsAtFigure: 1, moves: [pair(1)], footnotes: [{ id: '1', atStep: 1, moves: [] }] } }), false],
    ['a pair whose fields come in another order', cuc([{ red: 'P2-5', step: 1, black: null }]), false],
  ])('%s: packed %s, and read back as the same text', (_name, record, packs) => {
    const text = recordSourceText(record);
    expect(isPacked(JSON.parse(text))).toBe(packs);
    expect(`${JSON.stringify(unpackRecord(JSON.parse(text)))}\n`).toBe(`${JSON.stringify(record)}\n`);
    if (packs) expect(text.length).toBeLessThan(JSON.stringify(record).length * 0.7);
  });
});
