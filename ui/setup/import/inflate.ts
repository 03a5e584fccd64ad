// A small synchronous zlib (RFC 1950) / deflate (RFC 1951) decoder for compressed record files. The readers
// are synchronous, so the platform's stream decompressor does not fit them. The output is capped, every
// length and distance is checked, and the work is bounded by the input and the cap.

/** Thrown for a stream that cannot be decoded ("corrupt") or whose output passes the cap ("too-large"). */
export class InflateError extends Error {
  constructor(readonly reason: 'corrupt' | 'too-large') {
    super(reason === 'corrupt' ? 'inflate: corrupt stream' : 'inflate: output too large');
  }
}

/** What was decoded; complete is false when the input ended before the stream (and its checksum) did. */
export interface InflateResult {
  data: Uint8Array;
  complete: boolean;
  /** Input bytes consumed. */
  end: number;
}

class Truncated {}

const LEN_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258];
const LEN_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DIST_BASE = [
  1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577,
];
const DIST_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];
const CODE_LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];

/** A canonical Huffman code: how many codes of each length, and the symbols ordered by code. */
interface Huffman {
  count: Uint16Array;
  symbol: Uint16Array;
}

function buildHuffman(lengths: ArrayLike<number>, from: number, n: number): Huffman {
  const count = new Uint16Array(16);
  for (let i = 0; i < n; i++) count[lengths[from + i]] += 1;
  // An over-subscribed set of lengths describes no code; an incomplete one fails only if an unused code is met.
  let left = 1;
  for (let len = 1; len <= 15; len++) {
    left = left * 2 - count[len];
    if (left < 0) throw new InflateError('corrupt');
  }
  const offsets = new Uint16Array(16);
  for (let len = 1; len < 15; len++) offsets[len + 1] = offsets[len] + count[len];
  const symbol = new Uint16Array(n);
  for (let i = 0; i < n; i++) {
    const len = lengths[from + i];
    if (len !== 0) symbol[offsets[len]++] = i;
  }
  return { count, symbol };
}

let fixedCodes: { lit: Huffman; dist: Huffman } | null = null;

function fixed(): { lit: Huffman; dist: Huffman } {
  if (!fixedCodes) {
    const lengths = new Uint8Array(288 + 30);
    lengths.fill(8, 0, 144);
    lengths.fill(9, 144, 256);
    lengths.fill(7, 256, 280);
    lengths.fill(8, 280, 288);
    lengths.fill(5, 288, 318);
    fixedCodes = { lit: buildHuffman(lengths, 0, 288), dist: buildHuffman(lengths, 288, 30) };
  }
  return fixedCodes;
}

class Output {
  buf: Uint8Array;
  n = 0;
  constructor(
    initial: number,
    private readonly cap: number,
  ) {
    this.buf = new Uint8Array(Math.max(1024, Math.min(initial, cap)));
  }
  private room(extra: number): void {
    const need = this.n + extra;
    if (need > this.cap) throw new InflateError('too-large');
    if (need <= this.buf.length) return;
    let size = this.buf.length;
    while (size < need) size *= 2;
    const next = new Uint8Array(Math.min(size, this.cap));
    next.set(this.buf.subarray(0, this.n));
    this.buf = next;
  }
  byte(b: number): void {
    if (this.n >= this.buf.length) this.room(1);
    this.buf[this.n++] = b;
  }
  bytes(src: Uint8Array): void {
    this.room(src.length);
    this.buf.set(src, this.n);
    this.n += src.length;
  }
  copy(distance: number, length: number): void {
    if (distance > this.n) throw new InflateError('corrupt');
    this.room(length);
    const buf = this.buf;
    let from = this.n - distance;
    for (let i = 0; i < length; i++) buf[this.n++] = buf[from++];
  }
  result(): Uint8Array {
    return this.buf.slice(0, this.n);
  }
}

class BitReader {
  pos: number;
  private bitBuf = 0;
  private bitCount = 0;
  constructor(
    private readonly input: Uint8Array,
    start: number,
  ) {
    this.pos = start;
  }
  bits(n: number): number {
    while (this.bitCount < n) {
      if (this.pos >= this.input.length) throw new Truncated();
      this.bitBuf |= this.input[this.pos++] << this.bitCount;
      this.bitCount += 8;
    }
    const value = this.bitBuf & ((1 << n) - 1);
    this.bitBuf >>>= n;
    this.bitCount -= n;
    return value;
  }
  /** Drops the bits left in the current byte. */
  align(): void {
    this.bitBuf = 0;
    this.bitCount = 0;
  }
  decode(h: Huffman): number {
    let code = 0;
    let first = 0;
    let index = 0;
    for (let len = 1; len <= 15; len++) {
      code |= this.bits(1);
      const count = h.count[len];
      if (code - first < count) return h.symbol[index + code - first];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    throw new InflateError('corrupt');
  }
}

function storedBlock(input: Uint8Array, reader: BitReader, out: Output): void {
  reader.align();
  const at = reader.pos;
  if (input.length - at < 4) throw new Truncated();
  const length = input[at] | (input[at + 1] << 8);
  const check = input[at + 2] | (input[at + 3] << 8);
  if (length !== (~check & 0xffff)) throw new InflateError('corrupt');
  const available = Math.min(length, input.length - at - 4);
  out.bytes(input.subarray(at + 4, at + 4 + available));
  reader.pos = at + 4 + available;
  if (available < length) throw new Truncated();
}

function dynamicCodes(reader: BitReader): { lit: Huffman; dist: Huffman } {
  const nLit = reader.bits(5) + 257;
  const nDist = reader.bits(5) + 1;
  const nCode = reader.bits(4) + 4;
  if (nLit > 286 || nDist > 30) throw new InflateError('corrupt');
  const codeLengths = new Uint8Array(19);
  for (let i = 0; i < nCode; i++) codeLengths[CODE_LENGTH_ORDER[i]] = reader.bits(3);
  const lengthCode = buildHuffman(codeLengths, 0, 19);
  const lengths = new Uint8Array(nLit + nDist);
  for (let i = 0; i < nLit + nDist; ) {
    const sym = reader.decode(lengthCode);
    if (sym < 16) {
      lengths[i++] = sym;
      continue;
    }
    let value = 0;
    let repeat: number;
    if (sym === 16) {
      if (i === 0) throw new InflateError('corrupt');
      value = lengths[i - 1];
      repeat = 3 + reader.bits(2);
    } else if (sym === 17) repeat = 3 + reader.bits(3);
    else repeat = 11 + reader.bits(7);
    if (i + repeat > nLit + nDist) throw new InflateError('corrupt');
    lengths.fill(value, i, i + repeat);
    i += repeat;
  }
  if (lengths[256] === 0) throw new InflateError('corrupt');
  return { lit: buildHuffman(lengths, 0, nLit), dist: buildHuffman(lengths, nLit, nDist) };
}

function codedBlock(reader: BitReader, out: Output, codes: { lit: Huffman; dist: Huffman }): void {
  for (;;) {
    const sym = reader.decode(codes.lit);
    if (sym < 256) out.byte(sym);
    else if (sym === 256) return;
    else {
      const l = sym - 257;
      if (l >= 29) throw new InflateError('corrupt');
      const length = LEN_BASE[l] + reader.bits(LEN_EXTRA[l]);
      const d = reader.decode(codes.dist);
      if (d >= 30) throw new InflateError('corrupt');
      out.copy(DIST_BASE[d] + reader.bits(DIST_EXTRA[d]), length);
    }
  }
}

function adler32(data: Uint8Array): number {
  let a = 1;
  let b = 0;
  for (let i = 0; i < data.length; ) {
    const end = Math.min(data.length, i + 4096);
    for (; i < end; i++) {
      a += data[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return ((b << 16) | a) >>> 0;
}

/**
 * Decodes the zlib stream at start. Throws InflateError for a bad header, a bad code, a distance before the
 * start of the output, a checksum mismatch or output beyond maxOutput; an input that ends early gives what
 * was decoded so far with complete false.
 */
export function zlibInflate(input: Uint8Array, start: number, maxOutput: number, sizeHint = 0): InflateResult {
  if (input.length - start < 2) return { data: new Uint8Array(0), complete: false, end: input.length };
  const cmf = input[start];
  const flg = input[start + 1];
  if ((cmf & 0x0f) !== 8 || cmf >> 4 > 7 || (cmf * 256 + flg) % 31 !== 0 || (flg & 0x20) !== 0) throw new InflateError('corrupt');
  const reader = new BitReader(input, start + 2);
  const out = new Output(sizeHint, maxOutput);
  try {
    for (let last = 0; !last; ) {
      last = reader.bits(1);
      const type = reader.bits(2);
      if (type === 0) storedBlock(input, reader, out);
      else if (type === 1) codedBlock(reader, out, fixed());
      else if (type === 2) codedBlock(reader, out, dynamicCodes(reader));
      else throw new InflateError('corrupt');
    }
    reader.align();
    const at = reader.pos;
    if (input.length - at < 4) throw new Truncated();
    const stored = ((input[at] << 24) | (input[at + 1] << 16) | (input[at + 2] << 8) | input[at + 3]) >>> 0;
    const data = out.result();
    if (stored !== adler32(data)) throw new InflateError('corrupt');
    return { data, complete: true, end: at + 4 };
  } catch (error) {
    if (error instanceof Truncated) return { data: out.result(), complete: false, end: input.length };
    throw error;
  }
}
