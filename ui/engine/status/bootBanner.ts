// What the engine start banner says: the booting text and the error text.

import type { NnueStatus } from '../nnue/pikafishNnue';

export type Translate = (key: string, options?: Record<string, unknown>) => string;

export const ILLEGAL_POSITION_KEY = 'play.status.illegalPosition';

export function bootingText(nnue: NnueStatus, t: Translate): string {
  if (nnue.phase === 'downloading') {
    const fraction = nnue.progress.fraction;
    return fraction != null
      ? t('play.status.nnueDownloadingProgress', { percent: Math.round(fraction * 100) })
      : t('play.status.nnueDownloading');
  }
  if (nnue.phase === 'checking') return t('play.status.nnueChecking');
  return t('play.status.engineStarting');
}

/** The error to show, or null: the network file's first, then the screen's own message. */
export function bootErrorText(nnue: NnueStatus, errorMessage: string | null | undefined, t: Translate): string | null {
  if (nnue.phase === 'error') return nnue.message || t('play.status.nnueDownloadError');
  if (!errorMessage || errorMessage === ILLEGAL_POSITION_KEY) return null;
  if (errorMessage.startsWith('play.') || errorMessage.startsWith('gameReview.')) return t(errorMessage);
  return errorMessage;
}
