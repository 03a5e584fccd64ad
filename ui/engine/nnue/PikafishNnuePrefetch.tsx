// Mounted once by the root layout: starts the network-file download when first shown; renders nothing.
import { useEffect } from 'react';
import { prefetchPikafishNnue } from './pikafishNnue';

export function PikafishNnuePrefetch(): null {
  useEffect(() => {
    prefetchPikafishNnue();
  }, []);
  return null;
}

export default PikafishNnuePrefetch;
