// Opening links outside the application: the host's URL opener inside the desktop host (the user's
// browser or mail program), a new browser window outside it. Only http(s), mailto and tel links are
// ever handed on.

import { invoke } from './host';
import { isHostRuntime } from '../persistence';

const OPENABLE_SCHEME = /^(https?|mailto|tel):/i;

/** The trimmed URL when it is one that may be opened outside the application, else null. */
export function openableUrl(url: string): string | null {
  const trimmed = typeof url === 'string' ? url.trim() : '';
  if (!trimmed || !OPENABLE_SCHEME.test(trimmed)) return null;
  try {
    const parsed = new URL(trimmed);
    if ((parsed.protocol === 'http:' || parsed.protocol === 'https:') && !parsed.hostname) return null;
    return trimmed;
  } catch {
    return null;
  }
}

/**
 * Opens a URL outside the application. An empty URL, or one of another scheme, does nothing.
 * A failure of the opener is not shown to the user.
 */
export async function openExternalUrl(url: string): Promise<void> {
  const target = openableUrl(url);
  if (target === null) return;
  try {
    if (isHostRuntime()) {
      await invoke('plugin:opener|open_url', { url: target });
    } else if (typeof window !== 'undefined') {
      window.open(target, '_blank', 'noopener,noreferrer');
    }
  } catch (error) {
    console.warn('could not open an outside link', error);
  }
}
