// The name of a comment's recording: every language's clip of one comment shares it.

import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex } from '@noble/hashes/utils.js';

export const COMMENT_TTS_HASH_LEN = 16;

/** First 16 lower-case hex digits of SHA-256 over the UTF-8 bytes of the trimmed text. */
export function commentTtsHash(text: string): string {
  return bytesToHex(sha256(new TextEncoder().encode(text.trim()))).slice(0, COMMENT_TTS_HASH_LEN);
}
