import { useEffect, useRef, useState } from 'react';
import { raceTimeout } from '../../shell/persistence';
import { useOnAppForeground } from '../../shell/navigation/useOnAppForeground';
import { applyAccessConfig, bootstrapRemoteConfig, type ForceUpdateInfo } from '../../shell/remote/accessConfig';
import { hasServiceConfiguration } from '../../shell/remote/client';

export const FORCE_UPDATE_TIMEOUT_MS = 8_000;

export type ForceUpdateState = { status: 'checking' } | { status: 'ok' } | { status: 'required'; info: ForceUpdateInfo };

const OK: ForceUpdateState = { status: 'ok' };

/**
 * The forced-update check: "checking" until remote configuration answers or 8 s have passed, then
 * "ok" or "required", once. Without a service configuration the answer is "ok" from the start. A later
 * answer only updates the shared values; returning to the foreground fetches them again.
 */
export function useForceUpdate(): ForceUpdateState {
  const [state, setState] = useState<ForceUpdateState>(() => (hasServiceConfiguration() ? { status: 'checking' } : OK));
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    let active = true; // this run of the effect; false once the layout is gone
    let settled = false;
    const bootstrap = bootstrapRemoteConfig();
    raceTimeout(bootstrap, FORCE_UPDATE_TIMEOUT_MS, 'remote_config_timeout').then(
      (config) => {
        if (!active || settled) return;
        settled = true;
        applyAccessConfig(config);
        setState((current) =>
          config.forceUpdate ? { status: 'required', info: config.forceUpdate } : current.status === 'ok' ? current : OK,
        );
      },
      () => {
        if (!active || settled) return;
        settled = true;
        setState((current) => (current.status === 'ok' ? current : OK));
        void bootstrap.then((config) => {
          if (active) applyAccessConfig(config);
        });
      },
    );
    return () => {
      active = false;
      alive.current = false;
    };
  }, []);

  useOnAppForeground(() => {
    void bootstrapRemoteConfig().then((config) => {
      if (alive.current) applyAccessConfig(config);
    });
  });

  return state;
}
