// The network file's status, for the screens' banners.

import { useSyncExternalStore } from 'react';
import { getPikafishNnueStatus, subscribePikafishNnueStatus, type NnueStatus } from '../nnue/pikafishNnue';

const subscribe = (onChange: () => void) => subscribePikafishNnueStatus(() => onChange());

export function usePikafishNnueStatus(): NnueStatus {
  return useSyncExternalStore(subscribe, getPikafishNnueStatus);
}
