// @vitest-environment node
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const soundsDir = resolve(__dirname, '../../../assets/sounds');

interface WavInfo {
  format: number;
  channels: number;
  rate: number;
  bits: number;
  seconds: number;
  peak: number;
}

/** Reads the fmt and data chunks of a RIFF WAVE file. */
function readWav(file: string): WavInfo {
  const b = readFileSync(file);
  expect(b.toString('ascii', 0, 4)).toBe('RIFF');
  expect(b.toString('ascii', 8, 12)).toBe('WAVE');
  expect(b.readUInt32LE(4)).toBe(b.length - 8);
  let off = 12;
  let fmt: Omit<WavInfo, 'seconds' | 'peak'> | null = null;
  let data: Buffer | null = null;
  while (off + 8 <= b.length) {
    const id = b.toString('ascii', off, off + 4);
    const size = b.readUInt32LE(off + 4);
    const body = b.subarray(off + 8, off + 8 + size);
    if (id === 'fmt ') {
      fmt = { format: body.readUInt16LE(0), channels: body.readUInt16LE(2), rate: body.readUInt32LE(4), bits: body.readUInt16LE(14) };
      expect(body.readUInt16LE(12)).toBe((fmt.channels * fmt.bits) / 8); // block align
      expect(body.readUInt32LE(8)).toBe((fmt.rate * fmt.channels * fmt.bits) / 8); // byte rate
    }
    if (id === 'data') data = body;
    off += 8 + size + (size & 1);
  }
  expect(fmt).not.toBeNull();
  expect(data).not.toBeNull();
  const frames = data!.length / ((fmt!.channels * fmt!.bits) / 8);
  let peak = 0;
  if (fmt!.bits === 16) for (let i = 0; i < data!.length; i += 2) peak = Math.max(peak, Math.abs(data!.readInt16LE(i)) / 32768);
  else for (let i = 0; i < data!.length; i++) peak = Math.max(peak, Math.abs(data![i] - 128) / 128);
  return { ...fmt!, seconds: frames / fmt!.rate, peak };
}

describe('move sounds', () => {
  it.each([
    ['move', 44100, 16, 2, 0.133],
    ['capture', 22050, 8, 1, 0.204],
    ['check', 11025, 8, 1, 0.359],
    ['checkmate', 11025, 8, 1, 0.39],
  ])('%s.wav is PCM %s Hz, %s-bit, %s channel(s), %s s, and audible without clipping', (name, rate, bits, channels, seconds) => {
    const w = readWav(resolve(soundsDir, `${name}.wav`));
    expect(w).toMatchObject({ format: 1, rate, bits, channels });
    expect(Math.abs(w.seconds - seconds)).toBeLessThan(0.5 / rate + 1e-9);
    expect(w.peak).toBeGreaterThan(0.5);
    expect(w.peak).toBeLessThan(0.99);
  });
});
