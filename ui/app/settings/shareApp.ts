// Sharing the application. The desktop web view has no share sheet, so the text and the link are
// copied to the clipboard instead, and the caller says so ("copied").

export type ShareAppResult = 'shared' | 'cancelled' | 'error' | 'copied';

/** What sharing can use on this platform. */
export interface SharePlatform {
  /** The platform's share sheet, when there is one; rejects with an AbortError when the user cancels. */
  share?: (data: { text: string; url: string }) => Promise<void>;
  /** Writes text to the clipboard. */
  writeText: (text: string) => Promise<void>;
}

/** The text, a line break, and the link. */
export function appShareMessage(text: string, url: string): string {
  return `${text}\n${url}`;
}

function copyWithSelection(text: string): void {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  try {
    area.select();
    if (!document.execCommand('copy')) throw new Error('copy refused');
  } finally {
    area.remove();
  }
}

async function writeClipboardText(text: string): Promise<void> {
  const clipboard = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
  if (clipboard?.writeText) {
    try {
      await clipboard.writeText(text);
      return;
    } catch (error) {
      if (typeof document === 'undefined') throw error;
    }
  }
  if (typeof document === 'undefined') throw new Error('no clipboard');
  copyWithSelection(text);
}

/** The desktop build offers no share sheet, inside the host or in a plain browser. */
export function defaultSharePlatform(): SharePlatform {
  return { writeText: writeClipboardText };
}

function isCancellation(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError';
}

/** Shares the text and link through the share sheet, or copies them when there is none. */
export async function shareApp(text: string, url: string, platform: SharePlatform = defaultSharePlatform()): Promise<ShareAppResult> {
  if (platform.share) {
    try {
      await platform.share({ text, url });
      return 'shared';
    } catch (error) {
      return isCancellation(error) ? 'cancelled' : 'error';
    }
  }
  try {
    await platform.writeText(appShareMessage(text, url));
    return 'copied';
  } catch {
    return 'error';
  }
}
