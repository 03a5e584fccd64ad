// Opening URLs that come from remote values: only http(s), mailto and tel are ever handed on.

import { invoke } from '../bridge/host';
import { isHostRuntime } from '../persistence';

const OPENABLE = /^(https?:|mailto:|tel:)/i;

/** True for a URL with the scheme http, https, mailto or tel. */
export function isOpenableUrl(url: string): boolean {
  const trimmed = url.trim();
  if (!OPENABLE.test(trimmed)) return false;
  try {
    new URL(trimmed);
    return true;
  } catch {
    return false;
  }
}

/** Opens a URL outside the application (the host's URL opener, or a new browser window). */
export async function openRemoteUrl(url: string): Promise<void> {
  const trimmed = url.trim();
  if (!trimmed || !isOpenableUrl(trimmed)) return;
  try {
    if (isHostRuntime()) {
      await invoke('plugin:opener|open_url', { url: trimmed });
    } else if (typeof window !== 'undefined') {
      window.open(trimmed, '_blank', 'noopener,noreferrer');
    }
  } catch {
    // a failing opener is not shown to the user
  }
}
