// Where comment translation, spoken comments and auto play join the viewer. Each is one hook with a
// fixed contract; the viewer calls them on every render.

import { useLocalizedItem } from '../comments';
import { useUiLocale } from '../overlays';
import { setLiveCommentTtsRate as setLiveRate, useCommentTts, type CommentTtsState } from '../speech';
import { supportsCommentTts } from '../catalog';
import type { Cuc, CucViewer } from '../study';
import type { CommentTtsRate } from './commentOverlay';
import { useBookAutoPlay } from './useBookAutoPlay';

/**
 * The item with its prose in the interface language (the overlay of comments for `bookKey`). Returns
 * the same object while the item, language and overlay stay the same, since the viewer's derived values
 * are kept per item object. A user book (no book key) has no overlay.
 */
export function useLocalizedCuc(cuc: Cuc, bookKey: string | undefined): Cuc {
  return useLocalizedItem(cuc, bookKey);
}

export interface CommentSpeechInput {
  bookKey: string | undefined;
  itemId: number;
  /** The untranslated comment shown now (null: none), the text the audio is made from. */
  originalText: string | null;
  enabled: boolean;
  rate: CommentTtsRate;
  /** Game, branch and step of the move shown: the same text elsewhere is spoken again. */
  place?: string;
  /** Auto play runs: speech still going after 45 s is cut. */
  autoPlaying?: boolean;
}

/** Whether the book has spoken comments (shows the speech settings). */
export function commentSpeechAvailable(bookKey: string | undefined): boolean {
  return bookKey != null && supportsCommentTts(bookKey);
}

/** Speaks `originalText` whenever it or the place changes while enabled; stops on unmount or when disabled. */
export function useCommentSpeech(input: CommentSpeechInput): CommentTtsState {
  const locale = useUiLocale();
  return useCommentTts({
    bookKey: input.bookKey,
    itemId: input.itemId,
    locale,
    originalText: input.originalText,
    place: input.place ?? '',
    enabled: input.enabled,
    autoPlaying: input.autoPlaying ?? false,
    rate: input.rate,
  });
}

/** Changes the rate of the comment being spoken now. */
export function setLiveCommentTtsRate(rate: CommentTtsRate): void {
  setLiveRate(rate);
}

export interface AutoPlayInput {
  /** Auto play is offered for opening books and for opening-database games. */
  offered: boolean;
  itemId: number;
  /** One step forward; false at a line's end or where a choice is shown. */
  advance: () => boolean;
  /** The viewer's navigation as of the latest render (to pick a choice or return to a fork). */
  viewer: () => CucViewer;
  /** The localised item shown (to find the forks above the place). */
  cuc: Cuc;
  /** Key of the spoken comment of the move shown (`commentTtsKey`): auto play waits for it. */
  speechKey: string;
  /** The move shown has a comment, shown or not. */
  hasComment: boolean;
}

export interface AutoPlay {
  available: boolean;
  running: boolean;
  /** Seconds shown above the board before the next move (0: none). */
  countdown: number;
  toggle: () => void;
  stop: () => void;
  /** Walking back to a fork: no comment is spoken. */
  returning?: boolean;
}

export function useAutoPlay(input: AutoPlayInput): AutoPlay {
  const state = useBookAutoPlay({
    enabled: input.offered,
    itemId: input.itemId,
    cuc: input.cuc,
    viewer: input.viewer,
    speechKey: input.speechKey,
    hasComment: input.hasComment,
  });
  return { available: input.offered, ...state };
}
