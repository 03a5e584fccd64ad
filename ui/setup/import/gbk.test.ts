import { decodeGb18030, decodeGbk, decodeImportText, gb18030Decoder } from './gbk';

const bytes = (...values: number[]) => Uint8Array.from(values);

describe('GBK text', () => {
  test('the platform has a gb18030 decoder', () => {
    expect(gb18030Decoder()).not.toBeNull();
  });

  test.each([
    [[0xd4, 0xad, 0x00, 0x00], '原'],
    [[0x00, 0x00], ''],
    [[], ''],
    [[0xba, 0xec, 0xcf, 0xc8], '红先'],
    [[0xcb, 0xa7, 0x41, 0x42], '帅AB'],
    [[0x20, 0x41, 0x0d, 0x0a, 0x42, 0x0d, 0x43, 0x20], 'A\nB\nC'],
    [[0x41, 0x00, 0x42, 0x00], 'A\0B'],
    [[0xa3, 0xb2], '２'],
    [[0x81, 0x30, 0x81, 0x30], '\u0080'],
  ])('decodeGbk(%j) → %j', (input, text) => {
    expect(decodeGbk(Uint8Array.from(input))).toBe(text);
  });

  test('malformed bytes become U+FFFD instead of failing', () => {
    expect(decodeGbk(bytes(0x41, 0xff, 0x42))).toBe('A\uFFFDB');
    expect(decodeGbk(bytes(0xd4))).toBe('\uFFFD');
    expect(decodeGbk(bytes(0x41, 0x80, 0x42))).toMatch(/^A.B$/u);
  });

  test('known GBK pairs', () => {
    // 象棋 = CF F3 C6 E5 ; 马 = C2 ED ; 炮 = C5 DA ; 进 = BD F8 ; 平 = C6 BD
    expect(decodeGb18030(bytes(0xcf, 0xf3, 0xc6, 0xe5, 0xc2, 0xed, 0xc5, 0xda, 0xbd, 0xf8, 0xc6, 0xbd))).toBe('象棋马炮进平');
  });

  test("import text is UTF-16 with its byte-order mark, else UTF-8 when valid, else GB18030", () => {
    const utf8 = new TextEncoder().encode('1. 炮二平五');
    expect(decodeImportText(utf8)).toBe('1. 炮二平五');
    expect(decodeImportText(bytes(0xef, 0xbb, 0xbf, 0x41))).toBe('A');
    // 炮二平五 in GBK.
    expect(decodeImportText(bytes(0x31, 0x2e, 0x20, 0xc5, 0xda, 0xb6, 0xfe, 0xc6, 0xbd, 0xce, 0xe5))).toBe('1. 炮二平五');
    expect(decodeImportText(bytes())).toBe('');
    expect(decodeImportText(bytes(0xff, 0xfe, 0x41, 0x00, 0xae, 0x70))).toBe('A炮');
    expect(decodeImportText(bytes(0xfe, 0xff, 0x00, 0x41, 0x70, 0xae))).toBe('A炮');
  });

  test('without a platform decoder, ASCII stays and two-byte codes become U+FFFD', async () => {
    vi.resetModules();
    const Real = globalThis.TextDecoder;
    class NoGb extends Real {
      constructor(label?: string, options?: TextDecoderOptions) {
        if (label === 'gb18030') throw new RangeError('unsupported');
        super(label, options);
      }
    }
    vi.stubGlobal('TextDecoder', NoGb);
    try {
      const fresh = await import('./gbk');
      expect(fresh.gb18030Decoder()).toBeNull();
      expect(fresh.decodeGbk(bytes(0x41, 0xd4, 0xad, 0x42, 0xd4, 0x00))).toBe('A\uFFFDB');
      expect(fresh.decodeGbk(bytes(0xd4, 0xad, 0x20, 0xc5))).toBe('\uFFFD');
    } finally {
      vi.unstubAllGlobals();
      vi.resetModules();
    }
  });
});
