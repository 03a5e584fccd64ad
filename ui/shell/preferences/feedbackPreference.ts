// The `feedback-preference` store: move sounds and haptics, and the review-reminder fields (kept and
// read back even though the desktop build sends no reminders).

import { createPersistedStore } from '../persistence';

export const FEEDBACK_STORE_KEY = 'feedback-preference';

export interface PersistedFeedbackPreference {
  soundEnabled: boolean;
  hapticsEnabled: boolean;
  reviewRemindersEnabled: boolean;
  reviewReminderHour: number;
  reviewReminderMinute: number;
  hasAskedReviewReminders: boolean;
}

export interface FeedbackPreferenceState extends PersistedFeedbackPreference {
  /** Where a pending reminder question was asked from (never persisted). */
  pendingReviewReminderAsk: string | null;
  pendingReviewReminderEnable: boolean;
  setSoundEnabled: (enabled: boolean) => void;
  setHapticsEnabled: (enabled: boolean) => void;
  setReviewRemindersEnabled: (enabled: boolean) => void;
  setReviewReminderTime: (hour: number, minute: number) => void;
  setHasAskedReviewReminders: (asked: boolean) => void;
  openReviewReminderAsk: (source: string) => void;
  dismissReviewReminderAsk: () => void;
  setPendingReviewReminderEnable: (pending: boolean) => void;
}

export const DEFAULT_FEEDBACK_PREFERENCE: Readonly<PersistedFeedbackPreference> = Object.freeze({
  soundEnabled: true,
  hapticsEnabled: true,
  reviewRemindersEnabled: false,
  reviewReminderHour: 19,
  reviewReminderMinute: 0,
  hasAskedReviewReminders: false,
});

/** Rounds down and clamps to [min, max]; a value that is not a finite number gives the fallback. */
export function clampWhole(value: number, min: number, max: number, fallback: number): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return fallback;
  return Math.min(max, Math.max(min, Math.floor(value)));
}

export const useFeedbackPreferenceStore = createPersistedStore<FeedbackPreferenceState, PersistedFeedbackPreference>(
  {
    name: FEEDBACK_STORE_KEY,
    version: 0,
    partialize: (s) => ({
      soundEnabled: s.soundEnabled,
      hapticsEnabled: s.hapticsEnabled,
      reviewRemindersEnabled: s.reviewRemindersEnabled,
      reviewReminderHour: s.reviewReminderHour,
      reviewReminderMinute: s.reviewReminderMinute,
      hasAskedReviewReminders: s.hasAskedReviewReminders,
    }),
  },
  (set, get) => ({
    ...DEFAULT_FEEDBACK_PREFERENCE,
    pendingReviewReminderAsk: null,
    pendingReviewReminderEnable: false,
    setSoundEnabled: (soundEnabled) => set({ soundEnabled }),
    setHapticsEnabled: (hapticsEnabled) => set({ hapticsEnabled }),
    setReviewRemindersEnabled: (reviewRemindersEnabled) => set({ reviewRemindersEnabled }),
    setReviewReminderTime: (hour, minute) =>
      set({
        reviewReminderHour: clampWhole(hour, 0, 23, get().reviewReminderHour),
        reviewReminderMinute: clampWhole(minute, 0, 59, get().reviewReminderMinute),
      }),
    setHasAskedReviewReminders: (hasAskedReviewReminders) => set({ hasAskedReviewReminders }),
    openReviewReminderAsk: (source) => set({ pendingReviewReminderAsk: source }),
    dismissReviewReminderAsk: () => set({ pendingReviewReminderAsk: null }),
    setPendingReviewReminderEnable: (pendingReviewReminderEnable) => set({ pendingReviewReminderEnable }),
  }),
);
