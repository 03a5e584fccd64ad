// The stored texts the host hands to the page before it runs (window.__BRENQUIST_STORED__: a store key
// -> its stored text, or null when nothing is stored). Each is used at most once, by the first read-back
// of its store; later read-backs ask the host again. Without the hand-over every read-back asks the host.

declare global {
  interface Window {
    __BRENQUIST_STORED__?: unknown;
  }
}

let values: Map<string, string | null> | undefined;

function handedValues(): Map<string, string | null> {
  if (values) return values;
  values = new Map();
  if (typeof window === 'undefined') return values;
  const handed = window.__BRENQUIST_STORED__;
  if (typeof handed !== 'object' || handed === null || Array.isArray(handed)) return values;
  for (const [key, text] of Object.entries(handed)) {
    if (typeof text === 'string' || text === null) values.set(key, text);
  }
  return values;
}

/**
 * The text the host handed over for `key` ({ text: null } when it holds none), or undefined when there
 * is none to use. Removes it: only the first read-back may use it.
 */
export function takeStartValue(key: string): { text: string | null } | undefined {
  const map = handedValues();
  if (!map.has(key)) return undefined;
  const text = map.get(key)!;
  map.delete(key);
  return { text };
}

/** Forgets the handed text of `key`: a write or removal has made it stale. */
export function forgetStartValue(key: string): void {
  handedValues().delete(key);
}
