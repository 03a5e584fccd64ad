import { constants, deflateSync } from 'node:zlib';
import { seededRandom } from '../../board/rules/testBoards';
import { InflateError, zlibInflate } from './inflate';

/** Text-like bytes with repeats (long matches, far distances) mixed with noise. */
function sample(size: number, seed: number): Uint8Array {
  const random = seededRandom(seed);
  const out = new Uint8Array(size);
  for (let i = 0; i < size; i++) {
    const r = random();
    if (i > 300 && r < 0.3) out[i] = out[i - 1 - Math.floor(random() * 300)];
    else if (r < 0.7) out[i] = 97 + Math.floor(random() * 6);
    else out[i] = Math.floor(random() * 256);
  }
  return out;
}

describe('zlibInflate', () => {
  test.each([
    ['stored blocks', 0, constants.Z_DEFAULT_STRATEGY, 70_000],
    ['fixed codes', 6, constants.Z_FIXED, 20_000],
    ['dynamic codes', 9, constants.Z_DEFAULT_STRATEGY, 100_000],
    ['dynamic codes, fastest', 1, constants.Z_DEFAULT_STRATEGY, 40_000],
    ['Huffman only', 6, constants.Z_HUFFMAN_ONLY, 30_000],
    ['run lengths', 6, constants.Z_RLE, 30_000],
    ['empty input', 6, constants.Z_DEFAULT_STRATEGY, 0],
  ])('%s decode to the original bytes', (_name, level, strategy, size) => {
    const data = sample(size, size + level);
    const packed = deflateSync(data, { level, strategy });
    const { data: out, complete, end } = zlibInflate(new Uint8Array(packed), 0, 1 << 20);
    expect(complete).toBe(true);
    expect(end).toBe(packed.length);
    expect(Buffer.from(out).equals(Buffer.from(data))).toBe(true);
  });

  test('a stream cut short gives the bytes decoded so far, marked incomplete', () => {
    const data = sample(50_000, 7);
    const packed = new Uint8Array(deflateSync(data, { level: 0 }));
    for (const cut of [2, 3, 1000, Math.floor(packed.length / 2), packed.length - 2]) {
      const { data: out, complete } = zlibInflate(packed.subarray(0, cut), 0, 1 << 20);
      expect(complete).toBe(false);
      expect(Buffer.from(out).equals(Buffer.from(data.subarray(0, out.length)))).toBe(true);
    }
    expect(zlibInflate(packed.subarray(0, packed.length - 2), 0, 1 << 20).data).toHaveLength(data.length);
  });

  test.each([
    ['a header that is not deflate', (p: Uint8Array) => (p[0] = 0x79)],
    ['a header check that fails', (p: Uint8Array) => (p[1] ^= 1)],
    ['a preset dictionary', (p: Uint8Array) => (p[1] = 0xbb)],
    ['a wrong checksum', (p: Uint8Array) => (p[p.length - 1] ^= 0x55)],
    ['block type 3', (p: Uint8Array) => (p[2] = 0x07)],
  ])('%s is refused as corrupt', (_name, damage) => {
    const packed = new Uint8Array(deflateSync(sample(2000, 3)));
    damage(packed);
    expect(() => zlibInflate(packed, 0, 1 << 20)).toThrow(InflateError);
    try {
      zlibInflate(packed, 0, 1 << 20);
    } catch (error) {
      expect((error as InflateError).reason).toBe('corrupt');
    }
  });

  test('a distance reaching before the start of the output is refused', () => {
    // Fixed codes: the length code 257 (length 3) and distance code 0 (distance 1) as the very first symbol.
    const stream = Uint8Array.from([0x78, 0x01, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01]);
    expect(() => zlibInflate(stream, 0, 1 << 20)).toThrow(expect.objectContaining({ reason: 'corrupt' }));
  });

  test('output beyond the cap stops the decoding', () => {
    const packed = new Uint8Array(deflateSync(new Uint8Array(1 << 20)));
    expect(packed.length).toBeLessThan(2000);
    expect(() => zlibInflate(packed, 0, (1 << 20) - 1)).toThrow(expect.objectContaining({ reason: 'too-large' }));
    expect(zlibInflate(packed, 0, 1 << 20).data).toHaveLength(1 << 20);
  });

  test('the stream may start after a header of the file', () => {
    const data = sample(3000, 11);
    const file = Uint8Array.from([1, 2, 3, 4, 5, ...deflateSync(data), 9, 9]);
    const result = zlibInflate(file, 5, 1 << 20);
    expect(result.complete).toBe(true);
    expect(result.end).toBe(file.length - 2);
    expect(Buffer.from(result.data).equals(Buffer.from(data))).toBe(true);
  });
});
