// Where comment translation, spoken comments and auto play join the viewer. Each is one hook with a
// fixed contract; the viewer calls them on every render. Until those features exist, translation passes
// the item through unchanged, speech is unavailable (its settings stay hidden) and auto play is
// unavailable (its button stays hidden).

import type { Cuc, CucViewer } from '../study';
import type { CommentTtsRate } from './commentOverlay';

/**
 * The item with its prose in the interface language (the overlay of comments for `bookKey`). Must
 * return the same object while the item, language and overlay stay the same, since the viewer's
 * derived values are kept per item object.
 */
export function useLocalizedCuc(cuc: Cuc, _bookKey: string | undefined): Cuc {
  return cuc;
}

export interface CommentSpeechInput {
  bookKey: string | undefined;
  itemId: number;
  /** The untranslated comment shown now (null: none), the text the audio is made from. */
  originalText: string | null;
  enabled: boolean;
  rate: CommentTtsRate;
}

/** Whether the book has spoken comments (shows the speech settings). */
export function commentSpeechAvailable(_bookKey: string | undefined): boolean {
  return false;
}

/** Speaks `originalText` whenever it changes while enabled; stops on unmount or when disabled. */
export function useCommentSpeech(_input: CommentSpeechInput): void {}

/** Changes the rate of the comment being spoken now. */
export function setLiveCommentTtsRate(_rate: CommentTtsRate): void {}

export interface AutoPlayInput {
  /** Auto play is offered for opening books and for opening-database games. */
  offered: boolean;
  itemId: number;
  /** One step forward; false at a line's end or where a choice is shown. */
  advance: () => boolean;
  /** The viewer's navigation as of the latest render (to pick a choice or return to a fork). */
  viewer: () => CucViewer;
}

export interface AutoPlay {
  available: boolean;
  running: boolean;
  /** Seconds shown above the board before the next move (0: none). */
  countdown: number;
  toggle: () => void;
  stop: () => void;
}

const noop = () => undefined;
const NO_AUTO_PLAY: AutoPlay = Object.freeze({ available: false, running: false, countdown: 0, toggle: noop, stop: noop });

export function useAutoPlay(_input: AutoPlayInput): AutoPlay {
  return NO_AUTO_PLAY;
}
