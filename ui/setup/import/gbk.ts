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

/**
 * The text of an imported text file: UTF-16 when it starts with a UTF-16 byte-order mark (as Windows editors
 * save "Unicode" text), UTF-8 when the bytes are valid UTF-8 (a byte-order mark dropped), else GB18030, the
 * encoding most Chinese PGN files are written in.
 */
export function decodeImportText(bytes: Uint8Array): string {
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  try {
    return utf8Strict.decode(bytes);
  } catch {
    return decodeGb18030(bytes);
  }
}
