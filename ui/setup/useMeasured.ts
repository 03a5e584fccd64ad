// An element's inner size, following resizes (0 × 0 until it is laid out). The returned ref is a
// callback, so an element that appears later (another layout) is measured too.
import { useLayoutEffect, useState } from 'react';

export function useMeasured<T extends HTMLElement>(): [(el: T | null) => void, { width: number; height: number }] {
  const [el, setEl] = useState<T | null>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  useLayoutEffect(() => {
    if (!el) return undefined;
    const read = () => setSize({ width: el.clientWidth, height: el.clientHeight });
    read();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(read);
    observer?.observe(el);
    return () => observer?.disconnect();
  }, [el]);
  return [setEl, size];
}
