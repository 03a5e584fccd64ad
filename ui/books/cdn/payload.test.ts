// @vitest-environment node
import { createCipheriv, createDecipheriv, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { gcm } from '@noble/ciphers/aes.js';
import { describe, expect, it } from 'vitest';
import {
  decryptDataJson,
  decryptDataPayload,
  defaultDataKeyHex,
  encryptDataPayload,
  getDataEncryptionKey,
  parseDataKeyHex,
  setConfiguredDataKey,
} from './payload';

const fixture = (name: string) => fileURLToPath(new URL(`./__fixtures__/${name}`, import.meta.url));
const authored = (path: string) => fileURLToPath(new URL(`../../../content/${path}`, import.meta.url));

describe('VKR1 payload', () => {
  it('deciphers the content tool output to the authored text', () => {
    const bytes = new Uint8Array(readFileSync(fixture('tolvaren-cuc-02.enc')));
    const text = decryptDataJson(bytes);
    expect(text).toBe(readFileSync(authored('data/tolvaren/cuc-02.json'), 'utf8'));
    expect(JSON.parse(text).id).toBe(2);
  });

  it('round-trips with a fresh nonce each time', () => {
    const a = encryptDataPayload('{"id":1,"title":"Thuận pháo"}');
    const b = encryptDataPayload('{"id":1,"title":"Thuận pháo"}');
    expect(a.subarray(4, 16)).not.toEqual(b.subarray(4, 16));
    expect(decryptDataJson(a)).toBe('{"id":1,"title":"Thuận pháo"}');
    expect(decryptDataJson(b)).toBe('{"id":1,"title":"Thuận pháo"}');
  });

  it('deciphers a 32-byte payload to empty text, which then fails as JSON', () => {
    const empty = encryptDataPayload('');
    expect(empty.length).toBe(32);
    expect(decryptDataJson(empty)).toBe('');
    expect(() => JSON.parse(decryptDataJson(empty))).toThrow();
  });

  it('refuses 31 bytes, a wrong fourth magic byte, and any flipped bit', () => {
    expect(() => decryptDataPayload(new Uint8Array(31))).toThrow('Encrypted payload too short');
    const good = encryptDataPayload('{"a":1}');
    const magic = good.slice();
    magic[3] = '2'.charCodeAt(0);
    expect(() => decryptDataPayload(magic)).toThrow('Invalid encrypted payload magic');
    for (const index of [5, 17, good.length - 1]) {
      const damaged = good.slice();
      damaged[index] ^= 1;
      expect(() => decryptDataPayload(damaged)).toThrow();
    }
    const otherKey = getDataEncryptionKey().slice();
    otherKey[0] ^= 1;
    expect(() => decryptDataPayload(good, otherKey)).toThrow();
  });

  it('agrees with the AES-256-GCM of node:crypto both ways', () => {
    const key = getDataEncryptionKey();
    const nonce = randomBytes(12);
    const cipher = createCipheriv('aes-256-gcm', key, nonce);
    const body = Buffer.concat([cipher.update('{"id":9,"title":"Mã"}', 'utf8'), cipher.final()]);
    const payload = new Uint8Array(Buffer.concat([Buffer.from('VKR1'), nonce, body, cipher.getAuthTag()]));
    expect(decryptDataJson(payload)).toBe('{"id":9,"title":"Mã"}');

    const ours = encryptDataPayload('Pháo 2 bình 5');
    const decipher = createDecipheriv('aes-256-gcm', key, ours.subarray(4, 16));
    decipher.setAuthTag(ours.subarray(ours.length - 16));
    const plain = Buffer.concat([decipher.update(ours.subarray(16, ours.length - 16)), decipher.final()]);
    expect(plain.toString('utf8')).toBe('Pháo 2 bình 5');
  });

  it('turns malformed UTF-8 into U+FFFD', () => {
    const key = getDataEncryptionKey();
    const nonce = new Uint8Array(12).fill(7);
    const sealed = gcm(key, nonce).encrypt(new Uint8Array([0x7b, 0xff, 0x7d]));
    const payload = new Uint8Array([...new TextEncoder().encode('VKR1'), ...nonce, ...sealed]);
    expect(decryptDataJson(payload)).toBe('{\ufffd}');
  });
});

describe('content key', () => {
  it('parses 64 hex digits in either case, and nothing else', () => {
    expect(parseDataKeyHex('AB'.repeat(32))).toEqual(new Uint8Array(32).fill(0xab));
    expect(parseDataKeyHex('0f'.repeat(32))?.[0]).toBe(0x0f);
    expect(parseDataKeyHex('a'.repeat(63))).toBeNull();
    expect(parseDataKeyHex('g'.repeat(64))).toBeNull();
    expect(parseDataKeyHex(42)).toBeNull();
  });

  it('uses the configured key when valid, else the built-in default', () => {
    try {
      setConfiguredDataKey('11'.repeat(32));
      expect(getDataEncryptionKey()).toEqual(new Uint8Array(32).fill(0x11));
      setConfiguredDataKey('not a key');
      expect(getDataEncryptionKey()).toEqual(parseDataKeyHex(defaultDataKeyHex));
    } finally {
      setConfiguredDataKey(defaultDataKeyHex);
    }
  });
});
