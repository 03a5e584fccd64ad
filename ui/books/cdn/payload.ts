// The enciphered content payload: "VKR1", a 12-byte nonce, the AES-256-GCM ciphertext and its 16-byte
// tag (no associated data). The plaintext is UTF-8 JSON.

import { gcm } from '@noble/ciphers/aes.js';
import profile from '@deploy/profile.json';

export const DATA_CIPHER_MAGIC = 'VKR1';
export const DATA_CIPHER_NONCE_LEN = 12;
export const DATA_CIPHER_TAG_LEN = 16;
const MIN_PAYLOAD = 4 + DATA_CIPHER_NONCE_LEN + DATA_CIPHER_TAG_LEN;

/** The built-in default content key (this deployment's key). */
export const defaultDataKeyHex: string = (profile as { contentKeyHex?: string }).contentKeyHex ?? '';

/** 64 hexadecimal digits (either case) → 32 bytes; null for anything else. */
export function parseDataKeyHex(value: unknown): Uint8Array | null {
  if (typeof value !== 'string' || !/^[0-9a-fA-F]{64}$/.test(value)) return null;
  const hex = value.toLowerCase();
  const key = new Uint8Array(32);
  for (let i = 0; i < 32; i++) key[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return key;
}

let configuredKey: unknown = (profile as { contentKeyHex?: string }).contentKeyHex;

/** Sets the configured key value (the app configuration's `dataEncryptionKey`); for start-up and tests. */
export function setConfiguredDataKey(value: unknown): void {
  configuredKey = value;
}

/** The configured key when it is 64 hex digits, else the built-in default. Read on every decipher. */
export function getDataEncryptionKey(): Uint8Array {
  const key = parseDataKeyHex(configuredKey) ?? parseDataKeyHex(defaultDataKeyHex);
  if (!key) throw new Error('No content key configured');
  return key;
}

/** Deciphers a payload; fails on a short payload, a wrong magic or a tag mismatch. */
export function decryptDataPayload(bytes: Uint8Array, key: Uint8Array = getDataEncryptionKey()): Uint8Array {
  if (bytes.length < MIN_PAYLOAD) throw new Error('Encrypted payload too short');
  for (let i = 0; i < 4; i++) {
    if (bytes[i] !== DATA_CIPHER_MAGIC.charCodeAt(i)) throw new Error('Invalid encrypted payload magic');
  }
  const nonce = bytes.subarray(4, 4 + DATA_CIPHER_NONCE_LEN);
  const sealed = bytes.subarray(4 + DATA_CIPHER_NONCE_LEN); // ciphertext followed by the tag
  return gcm(key, nonce).decrypt(sealed);
}

/** Deciphers a payload and decodes it as UTF-8 text (malformed sequences become U+FFFD). */
export function decryptDataJson(bytes: Uint8Array, key?: Uint8Array): string {
  return new TextDecoder('utf-8').decode(decryptDataPayload(bytes, key));
}

/** Enciphers text into a payload with a fresh random nonce (tests and tools). */
export function encryptDataPayload(text: string, key: Uint8Array = getDataEncryptionKey()): Uint8Array {
  const nonce = crypto.getRandomValues(new Uint8Array(DATA_CIPHER_NONCE_LEN));
  const sealed = gcm(key, nonce).encrypt(new TextEncoder().encode(text));
  const out = new Uint8Array(4 + DATA_CIPHER_NONCE_LEN + sealed.length);
  for (let i = 0; i < 4; i++) out[i] = DATA_CIPHER_MAGIC.charCodeAt(i);
  out.set(nonce, 4);
  out.set(sealed, 4 + DATA_CIPHER_NONCE_LEN);
  return out;
}
