// The window's inner size, following resizes.
import { useEffect, useState } from 'react';

export function useWindowSize(): { width: number; height: number } {
  const read = () => ({
    width: typeof window === 'undefined' ? 1100 : window.innerWidth || 1100,
    height: typeof window === 'undefined' ? 800 : window.innerHeight || 800,
  });
  const [size, setSize] = useState(read);
  useEffect(() => {
    const onResize = () => setSize(read());
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return size;
}
