// Turning the share card into a PNG and handing it over: the system share facility where the web view
// can share files, else the desktop host's save into the Downloads folder, else a browser download.

import { toCanvas } from 'html-to-image';
import { invoke, hostGlobalPresent } from '../../shell/bridge/host';
import type { ShareResult } from '../shellDeps';
import { boardImageFileName } from './fileName';

/**
 * Host command that writes a board picture into the user's Downloads folder.
 * Arguments: { fileName: string, pngBase64: string }. Reply: the full path of the written file.
 * The host takes only the base name of fileName (sanitised again), keeps the ".png" extension, never
 * overwrites an existing file (it picks "name (2).png", "name (3).png" … instead) and replies only
 * once the file has been written and flushed.
 */
export const SAVE_BOARD_IMAGE_COMMAND = 'board_image_save';

export interface RenderedCard {
  toBlob: (type: string) => Promise<Blob | null>;
}

/** Seams for the parts that need a real browser; tests replace them. */
export interface ShareEnvironment {
  render: (card: HTMLElement, scale: number) => Promise<RenderedCard>;
  canShareFile: (file: File) => boolean;
  shareFile: (file: File, title: string) => Promise<void>;
  inHost: () => boolean;
  hostSave: (fileName: string, pngBase64: string) => Promise<string>;
  download: (blob: Blob, fileName: string) => void;
  devicePixelRatio: () => number | undefined;
}

async function renderWithHtmlToImage(card: HTMLElement, scale: number): Promise<RenderedCard> {
  // The picture is one paint of a copy of the card inside an SVG image. WebKit paints an image it
  // decodes asynchronously (the pieces ask for that, and it chooses it for large images) as empty
  // until it has decoded, so that one paint would miss the board and the pieces: the card's images
  // are decoded synchronously instead.
  for (const img of Array.from(card.querySelectorAll('img'))) img.decoding = 'sync';
  const canvas = await toCanvas(card, {
    pixelRatio: scale,
    // the card's own background shows; the copy drawn is made visible
    style: { opacity: '1' },
    cacheBust: false,
    skipAutoScale: true,
  });
  return {
    toBlob: (type) => new Promise((resolve) => canvas.toBlob((b) => resolve(b), type)),
  };
}

function browserDownload(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  try {
    const a = document.createElement('a');
    a.href = url;
    a.download = fileName;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
  } finally {
    // released after the click has been handled
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
}

export const defaultShareEnvironment: ShareEnvironment = {
  render: renderWithHtmlToImage,
  canShareFile: (file) => {
    const nav = typeof navigator === 'undefined' ? undefined : navigator;
    return !!nav && typeof nav.canShare === 'function' && typeof nav.share === 'function' && nav.canShare({ files: [file] });
  },
  shareFile: (file, title) => navigator.share({ files: [file], title }),
  inHost: hostGlobalPresent,
  hostSave: (fileName, pngBase64) => invoke<string>(SAVE_BOARD_IMAGE_COMMAND, { fileName, pngBase64 }),
  download: browserDownload,
  devicePixelRatio: () => (typeof window === 'undefined' ? undefined : window.devicePixelRatio),
};

async function blobToBase64(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

function isAbort(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError';
}

/** Renders the card and hands the picture over; never throws. */
export async function shareBoardImage(
  cardRef: { current: HTMLElement | null },
  { title }: { title?: string },
  env: ShareEnvironment = defaultShareEnvironment,
): Promise<ShareResult> {
  const card = cardRef.current;
  if (!card) return 'error';
  try {
    const scale = Math.max(2, env.devicePixelRatio() ?? 1);
    const rendered = await env.render(card, scale);
    const blob = await rendered.toBlob('image/png');
    if (!blob || blob.size === 0) return 'error';
    const fileName = boardImageFileName(title);
    const file = new File([blob], fileName, { type: 'image/png' });
    if (env.canShareFile(file)) {
      await env.shareFile(file, title ?? '');
      return 'shared';
    }
    if (env.inHost()) {
      // saved only once the host has written the file; the web view's own download is never
      // taken for a save there, since nothing would tell whether it was written
      await env.hostSave(fileName, await blobToBase64(blob));
      return 'saved';
    }
    env.download(blob, fileName);
    return 'saved';
  } catch (error) {
    return isAbort(error) ? 'cancelled' : 'error';
  }
}
