// The books' index files are bundled as text and parsed on first use: each key gives its own file's data,
// the same object every time (the indexes built from it are cached by identity), and nothing for a key
// without a file.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { rawBookFile } from './catalogData';

const books = join(__dirname, '../../../content/catalog/books');

describe('rawBookFile', () => {
  it.each([
    ['vkr', 'vkr.json'],
    ['qtb:5-6', 'qtb__5-6.json'],
    ['sat-pha:sha-zhao-da-quan', 'sat-pha__sha-zhao-da-quan.json'],
    ['shi-qing-ya-qu', 'shi-qing-ya-qu.json'],
  ])('%s is the data of %s, parsed once', (key, file) => {
    const data = rawBookFile(key);
    expect(data).toEqual(JSON.parse(readFileSync(join(books, file), 'utf8')));
    expect(rawBookFile(key)).toBe(data);
  });

  it.each(['qtb', 'qtb:9', 'vkr.json', '', '../library'])('%j has no file', (key) => {
    expect(rawBookFile(key)).toBeUndefined();
  });
});
