import fc from 'fast-check';
import { big5Decoder, decodeGb18030, decodeGbk, decodeGbkWithTable, decodeImportText, gb18030Decoder } from './gbk';
import { big5Bytes } from './testWriters';
import { GBK_BMP } from './gbkTable';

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

  test("import text is UTF-16 with its byte-order mark, else UTF-8 when valid, else GB18030 or Big5", () => {
    const utf8 = new TextEncoder().encode('1. 炮二平五');
    expect(decodeImportText(utf8)).toBe('1. 炮二平五');
    expect(decodeImportText(bytes(0xef, 0xbb, 0xbf, 0x41))).toBe('A');
    // 炮二平五 in GBK.
    expect(decodeImportText(bytes(0x31, 0x2e, 0x20, 0xc5, 0xda, 0xb6, 0xfe, 0xc6, 0xbd, 0xce, 0xe5))).toBe('1. 炮二平五');
    expect(decodeImportText(bytes())).toBe('');
    expect(decodeImportText(bytes(0xff, 0xfe, 0x41, 0x00, 0xae, 0x70))).toBe('A炮');
    expect(decodeImportText(bytes(0xfe, 0xff, 0x00, 0x41, 0x70, 0xae))).toBe('A炮');
  });

  test('the platform has a Big5 decoder', () => {
    expect(big5Decoder()).not.toBeNull();
  });

  describe('GB18030 or Big5, by which reads the record cleanly', () => {
    const gbk = (text: string) => new Uint8Array(iconvLike(text));
    // GBK bytes of the few characters used here, so the test needs no encoder.
    const GBK: Record<string, number[]> = {
      象: [0xcf, 0xf3], 棋: [0xc6, 0xe5], 炮: [0xc5, 0xda], 二: [0xb6, 0xfe], 平: [0xc6, 0xbd], 五: [0xce, 0xe5],
      红: [0xba, 0xec], 先: [0xcf, 0xc8], 胜: [0xca, 0xa4],
    };
    function iconvLike(text: string): number[] {
      return Array.from(text).flatMap((ch) => GBK[ch] ?? [ch.charCodeAt(0)]);
    }
    test.each([
      ['Big5 moves and tags', big5Bytes('[Event "實戰殺局"]\n1. 馬六退八 炮３進１\n'), '[Event "實戰殺局"]\n1. 馬六退八 炮３進１\n'],
      ['Big5 tags with coordinate moves', big5Bytes('[Event "全國象棋個人賽"]\n[Result "紅先勝"]\n1. h2e2\n'), '[Event "全國象棋個人賽"]\n[Result "紅先勝"]\n1. h2e2\n'],
      ['GBK moves and tags', gbk('[Event "象棋"]\n1. 炮二平五'), '[Event "象棋"]\n1. 炮二平五'],
      ['GBK tags only', gbk('[Result "红先胜"]'), '[Result "红先胜"]'],
    ])('%s', (_label, input, text) => {
      expect(decodeImportText(input)).toBe(text);
    });
  });

  test('the two-byte table holds exactly what the platform decoder gives for every code', () => {
    // Every lead and trail byte pair in table order, decoded in one go by the platform.
    const pairs: number[] = [];
    for (let lead = 0x81; lead <= 0xfe; lead++) {
      for (let trail = 0x40; trail <= 0xfe; trail++) if (trail !== 0x7f) pairs.push(lead, trail);
    }
    const expected = gb18030Decoder()!.decode(Uint8Array.from(pairs));
    expect(GBK_BMP).toHaveLength(23940);
    expect(GBK_BMP === expected).toBe(true);
  });

  test('the table decodes ASCII and well-formed two-byte codes as the platform does', () => {
    const code = fc.oneof(
      fc.integer({ min: 0, max: 0x7f }).map((b) => [b]),
      fc.tuple(
        fc.integer({ min: 0x81, max: 0xfe }),
        fc.oneof(fc.integer({ min: 0x40, max: 0x7e }), fc.integer({ min: 0x80, max: 0xfe })),
      ),
    );
    fc.assert(
      fc.property(fc.array(code, { maxLength: 40 }), (codes) => {
        const input = Uint8Array.from(codes.flat());
        expect(decodeGbkWithTable(input)).toBe(gb18030Decoder()!.decode(input));
      }),
    );
  });

  test.each([
    ['a known pair', [0xd4, 0xad], '原'],
    ['trail byte out of range, both bytes consumed', [0x41, 0xd4, 0x30, 0x42], 'A\uFFFDB'],
    ['lead byte out of range', [0x80, 0x41, 0xff, 0xa1, 0x43], '\uFFFD\uFFFDC'],
    ['a lead byte at the very end is dropped', [0x41, 0xc5], 'A'],
  ])('table decoding: %s', (_label, input, text) => {
    expect(decodeGbkWithTable(Uint8Array.from(input))).toBe(text);
  });

  test('without a platform decoder, decodeGbk reads through the table', async () => {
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
      expect(fresh.decodeGbk(bytes(0xd4, 0xad, 0x00, 0x00))).toBe('原');
      // Trailing zero bytes go first, so the lone lead byte left at the end is dropped.
      expect(fresh.decodeGbk(bytes(0x41, 0xba, 0xec, 0x42, 0xd4, 0x00))).toBe('A红B');
      // 炮二平五 in a GBK text file that is not valid UTF-8.
      expect(fresh.decodeImportText(bytes(0xc5, 0xda, 0xb6, 0xfe, 0xc6, 0xbd, 0xce, 0xe5))).toBe('炮二平五');
    } finally {
      vi.unstubAllGlobals();
      vi.resetModules();
    }
  });
});
