// A map that keeps at most a given number of entries: reading or writing an entry makes it the most
// recent, and writing past the limit drops the least recent ones, each handed to `onDrop` (to release
// what the value holds). Run-long caches of the interface use it so that a long session does not keep
// every game, comment set or clip it ever opened.

export class LruMap<K, V> {
  private readonly entries = new Map<K, V>();

  constructor(
    readonly limit: number,
    private readonly onDrop?: (key: K, value: V) => void,
  ) {
    if (!(limit >= 1)) throw new Error(`an LRU map keeps at least one entry, not ${limit}`);
  }

  get size(): number {
    return this.entries.size;
  }

  has(key: K): boolean {
    return this.entries.has(key);
  }

  /** The value, which becomes the most recent; undefined when absent. */
  get(key: K): V | undefined {
    if (!this.entries.has(key)) return undefined;
    const value = this.entries.get(key) as V;
    this.entries.delete(key);
    this.entries.set(key, value);
    return value;
  }

  /** The value without making it more recent. */
  peek(key: K): V | undefined {
    return this.entries.get(key);
  }

  set(key: K, value: V): this {
    const old = this.entries.get(key);
    const had = this.entries.has(key);
    this.entries.delete(key);
    this.entries.set(key, value);
    if (had && old !== value) this.onDrop?.(key, old as V);
    while (this.entries.size > this.limit) {
      const [oldestKey, oldest] = this.entries.entries().next().value as [K, V];
      this.entries.delete(oldestKey);
      this.onDrop?.(oldestKey, oldest);
    }
    return this;
  }

  delete(key: K): boolean {
    return this.entries.delete(key);
  }

  clear(): void {
    this.entries.clear();
  }

  values(): IterableIterator<V> {
    return this.entries.values();
  }
}
