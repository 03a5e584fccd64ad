import { describe, expect, it } from 'vitest';
import { LruMap } from './lruMap';

describe('LruMap', () => {
  it('drops the least recently used entries past its limit, reads and writes counting as use', () => {
    const dropped: string[] = [];
    const map = new LruMap<string, number>(3, (key, value) => dropped.push(`${key}=${value}`));
    map.set('a', 1).set('b', 2).set('c', 3);
    expect(map.get('a')).toBe(1); // a is now the most recent: b goes first
    map.set('d', 4);
    expect(dropped).toEqual(['b=2']);
    map.set('c', 30); // rewriting c hands the replaced value over and makes c recent
    expect(dropped).toEqual(['b=2', 'c=3']);
    map.set('e', 5).set('f', 6);
    expect(dropped).toEqual(['b=2', 'c=3', 'a=1', 'd=4']);
    expect([...map.values()]).toEqual([30, 5, 6]);
    expect(map.size).toBe(3);
  });

  it('peeks without changing the order, and keeps a value written again unchanged', () => {
    const dropped: string[] = [];
    const map = new LruMap<string, number>(2, (key) => dropped.push(key));
    map.set('a', 1).set('b', 2);
    expect(map.peek('a')).toBe(1);
    map.set('b', 2); // the same value: nothing to release
    map.set('c', 3);
    expect(dropped).toEqual(['a']);
    expect(map.has('a')).toBe(false);
    expect(map.get('missing')).toBeUndefined();
  });

  it.each([0, -1, Number.NaN])('refuses a limit of %s', (limit) => {
    expect(() => new LruMap(limit)).toThrow();
  });
});
