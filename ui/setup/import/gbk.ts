// Chinese text of XQF records and of GBK-encoded text files. The platform's gb18030 decoder (present in the
// desktop web view and in Node with full ICU) does the decoding; malformed bytes become U+FFFD.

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

/**
 * Without a platform decoder the text keeps its ASCII characters and every two-byte code becomes U+FFFD
 * (a lead byte at the very end is dropped), so a record stays readable and nothing is invented.
 */
function decodeWithoutTable(bytes: Uint8Array): string {
  let out = '';
  for (let i = 0; i < bytes.length; i++) {
    const b = bytes[i];
    if (b < 0x80) out += String.fromCharCode(b);
    else if (i + 1 < bytes.length) {
      out += '\uFFFD';
      i += 1;
    }
  }
  return out;
}

/** Decodes GBK / GB18030 bytes, never throwing; malformed sequences become U+FFFD. */
export function decodeGb18030(bytes: Uint8Array): string {
  const decoder = gb18030Decoder();
  return decoder ? decoder.decode(bytes) : decodeWithoutTable(bytes);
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
