// Chinese text of XQF records and of GBK-encoded text files. The platform's gb18030 decoder (present in the
// desktop web view and in Node with full ICU) does the decoding; where there is none, the two-byte table
// GBK_BMP (generated from that decoder) does. Malformed bytes become U+FFFD.

import { GBK_BMP } from './gbkTable';

let platformDecoder: TextDecoder | null | undefined;

/** The platform's gb18030 decoder, or null when the platform has none. */
export function gb18030Decoder(): TextDecoder | null {
  if (platformDecoder === undefined) {
    try {
      platformDecoder = typeof TextDecoder === 'function' ? new TextDecoder('gb18030') : null;
    } catch {
      platformDecoder = null;
    }
  }
  return platformDecoder;
}

const isGbkLead = (b: number) => b >= 0x81 && b <= 0xfe;
const isGbkTrail = (b: number) => (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfe);

/**
 * Decoding with the two-byte table: an ASCII byte is its character; any other byte and the one after it are
 * one code, its table character, or U+FFFD when either byte is out of range; a lead byte at the very end is
 * dropped.
 */
export function decodeGbkWithTable(bytes: Uint8Array): string {
  const out: string[] = [];
  for (let i = 0; i < bytes.length; i++) {
    const lead = bytes[i];
    if (lead < 0x80) {
      out.push(String.fromCharCode(lead));
      continue;
    }
    if (i + 1 >= bytes.length) break;
    const trail = bytes[++i];
    if (!isGbkLead(lead) || !isGbkTrail(trail)) out.push('\uFFFD');
    else out.push(GBK_BMP[(lead - 0x81) * 190 + trail - (trail < 0x7f ? 0x40 : 0x41)]);
  }
  return out.join('');
}

/** Decodes GBK / GB18030 bytes, never throwing; malformed sequences become U+FFFD. */
export function decodeGb18030(bytes: Uint8Array): string {
  const decoder = gb18030Decoder();
  return decoder ? decoder.decode(bytes) : decodeGbkWithTable(bytes);
}

/** A GBK text field: trailing zero bytes and NULs dropped, line ends turned into LF, trimmed. */
export function decodeGbk(bytes: Uint8Array): string {
  let end = bytes.length;
  while (end > 0 && bytes[end - 1] === 0) end -= 1;
  if (end === 0) return '';
  return decodeGb18030(bytes.subarray(0, end))
    .replace(/\0+$/, '')
    .replace(/\r\n?/g, '\n')
    .trim();
}

const utf8Strict = new TextDecoder('utf-8', { fatal: true, ignoreBOM: false });

let big5: TextDecoder | null | undefined;

/** The platform's Big5 decoder, or null when the platform has none. */
export function big5Decoder(): TextDecoder | null {
  if (big5 === undefined) {
    try {
      big5 = typeof TextDecoder === 'function' ? new TextDecoder('big5') : null;
    } catch {
      big5 = null;
    }
  }
  return big5;
}

/** A Chinese move word in either script: an optional place, a piece, an optional file, an action, a number. */
const CHINESE_MOVE = /[前中后後一二三四五]?[帅帥将將仕士相象马馬傌车車俥炮砲包兵卒][1-9１-９一二三四五六七八九]?[平进進上退下][1-9１-９一二三四五六七八九]/gu;
/** Characters common in record headers, written alike in both scripts or given in both forms. */
const HEADER_CHARACTERS = /[象棋赛賽局年月日届屆杯先胜勝负負和红紅黑队隊全国國第轮輪市省中大师師]/gu;

/** How much of a file is decoded both ways to choose its encoding. */
const SAMPLE_BYTES = 64 * 1024;

/**
 * How cleanly a decoding reads as a xiangqi record: move words and common header characters count for it,
 * replacement characters against it.
 */
function recordScore(text: string): number {
  const moves = text.match(CHINESE_MOVE)?.length ?? 0;
  const header = text.match(HEADER_CHARACTERS)?.length ?? 0;
  const bad = text.match(/\uFFFD/g)?.length ?? 0;
  return 4 * moves + header - 8 * bad;
}

/**
 * The text of an imported text file: UTF-16 when it starts with a UTF-16 byte-order mark (as Windows editors
 * save "Unicode" text), UTF-8 when the bytes are valid UTF-8 (a byte-order mark dropped), else GB18030 (the
 * encoding of most Chinese records) or Big5 (Taiwan and Hong Kong collections), whichever reads the file's
 * move words and header texts more cleanly; GB18030 on a tie.
 */
export function decodeImportText(bytes: Uint8Array): string {
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  try {
    return utf8Strict.decode(bytes);
  } catch {
    const big5 = big5Decoder();
    if (!big5) return decodeGb18030(bytes);
    // The start of the file tells the encoding; a large file is decoded only once, in the one chosen.
    const sample = bytes.subarray(0, SAMPLE_BYTES);
    return recordScore(big5.decode(sample)) > recordScore(decodeGb18030(sample)) ? big5.decode(bytes) : decodeGb18030(bytes);
  }
}
