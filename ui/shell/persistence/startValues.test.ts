import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { PERSISTED_STORE_KEYS } from './registry';

describe('the keys the host hands over at start', () => {
  it('are the keys of every store read back at start, in the same order', () => {
    const header = readFileSync(join(__dirname, '../../../src/kv/kv_module.h'), 'utf8');
    const list = /kStartKeys = \{([^}]*)\}/.exec(header);
    expect(list).not.toBeNull();
    const keys = [...list![1].matchAll(/"([^"]+)"/g)].map((m) => m[1]);
    expect(keys).toEqual([...PERSISTED_STORE_KEYS]);
  });
});
