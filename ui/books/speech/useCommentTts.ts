// The spoken comment of the move shown: played whenever the place or the comment changes, stopped when
// it changes again, and reported as settled (with whether it was heard) for auto play to wait on.

import { useEffect, useRef, useSyncExternalStore } from 'react';
import { useCommentOverlayStore } from '../viewer/commentOverlay';
import { useFeedbackPreferenceStore } from '../../shell/preferences';
import { commentTtsSource, startCommentTts, type SpeechPlayback } from './player';

/** While auto play runs, speech still going after this long is cut and counts as not heard. */
export const AUTO_PLAY_SPEECH_LIMIT_MS = 45_000;

export interface CommentTtsInput {
  bookKey: string | undefined;
  itemId: number;
  locale: string;
  /** The untranslated comment of the move shown, or null. */
  originalText: string | null;
  /** Where the move is: game, branch and step. Part of the key, so the same text elsewhere is spoken again. */
  place: string;
  enabled: boolean;
  autoPlaying: boolean;
  rate: number;
}

export interface CommentTtsState {
  key: string;
  ttsSettled: boolean;
  playedAudio: boolean;
}

/** The key of the comment at a place. */
export const commentTtsKey = (itemId: number, place: string, originalText: string | null): string =>
  `${itemId}:${place}:${originalText ?? ''}`;

// The settled comment is shared so that auto play can wait on it (one playback at a time anyway).
let settled = { key: '', playedAudio: false };
const listeners = new Set<() => void>();
function settle(key: string, playedAudio: boolean): void {
  if (settled.key === key && settled.playedAudio === playedAudio) return;
  settled = { key, playedAudio };
  for (const l of listeners) l();
}
const subscribe = (l: () => void) => {
  listeners.add(l);
  return () => listeners.delete(l);
};
const snapshot = () => settled;

/** Whether the comment of `key` has settled, and whether it was heard. */
export function useSettledCommentTts(key: string): CommentTtsState {
  const s = useSyncExternalStore(subscribe, snapshot);
  const done = s.key === key;
  return { key, ttsSettled: done, playedAudio: done && s.playedAudio };
}

export function useCommentTts(input: CommentTtsInput): CommentTtsState {
  const { bookKey, itemId, locale, originalText, place, enabled, autoPlaying } = input;
  const playCommentAudio = useCommentOverlayStore((s) => s.playCommentAudio);
  const soundEnabled = useFeedbackPreferenceStore((s) => s.soundEnabled);
  const key = commentTtsKey(itemId, place, originalText);
  const applies =
    enabled && playCommentAudio && soundEnabled && originalText != null && commentTtsSource({ bookKey, locale, itemId, originalText }) != null;
  // the rate at the start; later changes reach the playback through setLiveCommentTtsRate
  const rate = input.rate;

  const playing = useRef<SpeechPlayback | null>(null);
  const wasAutoPlaying = useRef(autoPlaying);
  // Starting or stopping auto play is a trigger like a new step: the speech starts again, except that
  // pausing auto play silences the comment being spoken (it is settled unheard).
  useEffect(() => {
    const paused = wasAutoPlaying.current && !autoPlaying;
    wasAutoPlaying.current = autoPlaying;
    if (!applies || originalText == null || paused) {
      settle(key, false);
      return;
    }
    settle('', false);
    let live = true;
    const playback = startCommentTts({ bookKey, locale, itemId, originalText, rate });
    playing.current = playback;
    void playback.done.then((played) => {
      if (live && settled.key !== key) settle(key, played);
    });
    return () => {
      live = false;
      if (playing.current === playback) playing.current = null;
      // only this effect's own playback: a newer one (another comment, an announcement) plays on
      playback.stop();
    };
    // the rate is read at the start only
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, applies, bookKey, locale, itemId, originalText, autoPlaying]);

  // While auto play runs, a comment still spoken after the limit is cut and counts as not heard.
  useEffect(() => {
    if (!autoPlaying || !applies) return;
    const cut = setTimeout(() => {
      if (settled.key === key) return;
      playing.current?.stop();
      settle(key, false);
    }, AUTO_PLAY_SPEECH_LIMIT_MS);
    return () => clearTimeout(cut);
  }, [key, applies, autoPlaying]);

  return useSettledCommentTts(key);
}
