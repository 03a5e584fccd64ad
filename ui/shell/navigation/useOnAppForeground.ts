import { useEffect, useRef } from 'react';

/**
 * Calls the latest `callback` each time the application comes back to the foreground: the page going
 * hidden sets a flag, becoming visible again with the flag set clears it and calls back.
 */
export function useOnAppForeground(callback: () => void): void {
  const latest = useRef(callback);
  latest.current = callback;
  useEffect(() => {
    if (typeof document === 'undefined') return undefined;
    let wentBackground = false;
    const onChange = () => {
      if (document.visibilityState === 'hidden') {
        wentBackground = true;
      } else if (document.visibilityState === 'visible' && wentBackground) {
        wentBackground = false;
        latest.current();
      }
    };
    document.addEventListener('visibilitychange', onChange);
    return () => document.removeEventListener('visibilitychange', onChange);
  }, []);
}
