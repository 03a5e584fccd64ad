// Store "comment-overlay": where the floating comment sits (as fractions of its layer), whether comments
// are shown, and the spoken-comment switch and rate.

import { createPersistedStore } from '../../shell/persistence';

export interface OverlayPosition {
  nx: number;
  ny: number;
}

export const DEFAULT_COMMENT_OVERLAY: Readonly<OverlayPosition> = Object.freeze({ nx: 0.04, ny: 0.08 });
export const COMMENT_TTS_RATES = [0.75, 1, 1.25, 1.5, 2] as const;
export type CommentTtsRate = (typeof COMMENT_TTS_RATES)[number];
export const DEFAULT_COMMENT_TTS_RATE: CommentTtsRate = 1;

export function parseCommentTtsRate(value: unknown): CommentTtsRate {
  return (COMMENT_TTS_RATES as readonly unknown[]).includes(value) ? (value as CommentTtsRate) : DEFAULT_COMMENT_TTS_RATE;
}

export function formatCommentTtsRate(rate: number): string {
  return `${rate}×`;
}

export function parseOverlayPosition(value: unknown): OverlayPosition {
  const v = value as Partial<OverlayPosition> | null;
  const ok = (n: unknown) => typeof n === 'number' && Number.isFinite(n);
  return v && typeof v === 'object' && ok(v.nx) && ok(v.ny) ? { nx: v.nx!, ny: v.ny! } : { ...DEFAULT_COMMENT_OVERLAY };
}

interface Persisted {
  position: OverlayPosition;
  showComments: boolean;
  playCommentAudio: boolean;
  commentAudioRate: CommentTtsRate;
}

export interface CommentOverlayState extends Persisted {
  setPosition: (position: OverlayPosition) => void;
  setShowComments: (on: boolean) => void;
  setPlayCommentAudio: (on: boolean) => void;
  setCommentAudioRate: (rate: CommentTtsRate) => void;
}

/** A stored value as read back: every field checked, anything odd replaced by its default. */
export function readCommentOverlay(stored: unknown): Persisted {
  const s = (stored ?? {}) as Record<string, unknown>;
  return {
    position: parseOverlayPosition(s.position),
    showComments: typeof s.showComments === 'boolean' ? s.showComments : true,
    playCommentAudio: typeof s.playCommentAudio === 'boolean' ? s.playCommentAudio : true,
    commentAudioRate: parseCommentTtsRate(s.commentAudioRate),
  };
}

export const useCommentOverlayStore = createPersistedStore<CommentOverlayState, Persisted>(
  {
    name: 'comment-overlay',
    version: 0,
    partialize: (s) => ({
      position: s.position,
      showComments: s.showComments,
      playCommentAudio: s.playCommentAudio,
      commentAudioRate: s.commentAudioRate,
    }),
    merge: (stored, current) => ({ ...current, ...readCommentOverlay(stored) }),
  },
  (set) => ({
    ...readCommentOverlay(undefined),
    setPosition: (position) => set({ position: parseOverlayPosition(position) }),
    setShowComments: (showComments) => set({ showComments }),
    setPlayCommentAudio: (playCommentAudio) => set({ playCommentAudio }),
    setCommentAudioRate: (rate) => set({ commentAudioRate: parseCommentTtsRate(rate) }),
  }),
);
