// What the about screen tells of this build: its version (from the host) and whether it was made with a
// deployment profile that trusts the development CA, so that no one ships such a build by mistake.

import { useEffect, useState } from 'react';
import profile from '@deploy/profile.json';
import { invoke } from '../../shell/bridge/host';
import { isHostRuntime } from '../../shell/persistence/browserStorage';

/** True when this build's deployment profile trusts the development CA (the local profile). */
export const DEVELOPMENT_PROFILE: boolean =
  (profile as { trust?: { developmentCa?: boolean } }).trust?.developmentCa === true;

/** The application's version as the host reports it; null outside the host or until it answers. */
export function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (!isHostRuntime()) return;
    let alive = true;
    invoke<string>('plugin:app|version')
      .then((v) => {
        if (alive && typeof v === 'string') setVersion(v);
      })
      .catch(() => {});
    return () => {
      alive = false;
    };
  }, []);
  return version;
}
