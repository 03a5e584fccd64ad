// The rating prompt: its store, the rule for when it may be offered, and the modal. The desktop build
// has no store-review service, so the prompt is never offered there and the modal never shows.

import type { TFunction } from 'i18next';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { createPersistedStore } from '../persistence';
import {
  trackReviewPromptDismiss,
  trackReviewPromptNegative,
  trackReviewPromptPositive,
  trackReviewPromptShown,
} from '../remote/analytics';
import { GOLD_ACCENT, GOLD_ACCENT_LABEL, Spacing, ms, useTheme } from '../theme';
import { requestStoreReview } from './desktopInert';
import { feedbackMailUrl } from '../remote/links';
import { openExternalUrl } from '../bridge/openExternalUrl';

export const REVIEW_PROMPT_COOLDOWN_MS = 7_776_000_000; // 90 days
export const REVIEW_PROMPT_MIN_RATED_WINS = 1;
export const REVIEW_PROMPT_MIN_STUDIED = 3;
export const REVIEW_PROMPT_DELAY_MS = 1_600;

/** The desktop build has no store-review service. */
export const REVIEW_PROMPT_AVAILABLE = false;

export type ReviewPromptTrigger = 'branch_studied' | 'engine_win' | (string & {});

export interface PersistedReviewPrompt {
  declinedForever: boolean;
  lastPromptAt: number | null;
}

export interface ReviewPromptState extends PersistedReviewPrompt {
  pendingTrigger: ReviewPromptTrigger | null;
  markPromptShown: (at: number) => void;
  markDeclined: (at: number) => void;
  openPrompt: (trigger: ReviewPromptTrigger) => void;
  dismissPrompt: () => void;
}

export const useReviewPromptStore = createPersistedStore<ReviewPromptState, PersistedReviewPrompt>(
  {
    name: 'review-prompt',
    version: 0,
    partialize: (s) => ({ declinedForever: s.declinedForever, lastPromptAt: s.lastPromptAt }),
  },
  (set) => ({
    declinedForever: false,
    lastPromptAt: null,
    pendingTrigger: null,
    markPromptShown: (at) => set({ lastPromptAt: at, pendingTrigger: null }),
    markDeclined: (at) => set({ declinedForever: true, lastPromptAt: at, pendingTrigger: null }),
    openPrompt: (trigger) => set({ pendingTrigger: trigger }),
    dismissPrompt: () => set({ pendingTrigger: null }),
  }),
);

export interface ReviewMilestoneStats {
  ratedWins: number;
  studiedCount: number;
}

export function hasReviewMilestone(stats: ReviewMilestoneStats): boolean {
  return stats.ratedWins >= REVIEW_PROMPT_MIN_RATED_WINS || stats.studiedCount >= REVIEW_PROMPT_MIN_STUDIED;
}

export function shouldOfferReviewPrompt(
  state: Pick<PersistedReviewPrompt, 'declinedForever' | 'lastPromptAt'>,
  stats: ReviewMilestoneStats,
  now: number,
): boolean {
  if (state.declinedForever) return false;
  if (!hasReviewMilestone(stats)) return false;
  if (state.lastPromptAt != null && now - state.lastPromptAt < REVIEW_PROMPT_COOLDOWN_MS) return false;
  return true;
}

/**
 * Offers the rating prompt after a milestone (a branch studied for the first time, a rated win).
 * The desktop build has no store to rate in, so this does nothing.
 */
export function maybeOfferReviewPrompt(_trigger: ReviewPromptTrigger, _t?: TFunction): void {
  if (!REVIEW_PROMPT_AVAILABLE) return;
}

/** The rating prompt, mounted once by the root layout; it only shows where a store exists. */
export function ReviewPromptModal({ enabled = REVIEW_PROMPT_AVAILABLE }: { enabled?: boolean }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const trigger = useReviewPromptStore((s) => s.pendingTrigger);
  const visible = enabled && trigger !== null;

  useEffect(() => {
    if (visible && trigger) trackReviewPromptShown(trigger);
  }, [visible, trigger]);

  if (!visible || trigger === null) return null;
  const store = useReviewPromptStore.getState();
  const title = t('library.appTitle');

  const choose = (kind: 'positive' | 'negative' | 'later') => {
    const now = Date.now();
    if (kind === 'negative') {
      trackReviewPromptNegative(trigger);
      store.markDeclined(now);
      void openExternalUrl(feedbackMailUrl(title));
    } else if (kind === 'positive') {
      trackReviewPromptPositive(trigger);
      store.markPromptShown(now);
      void requestStoreReview();
    } else {
      trackReviewPromptDismiss(trigger);
      store.markPromptShown(now);
    }
  };

  const button = (kind: 'positive' | 'negative' | 'later', primary = false) => (
    <button
      type="button"
      onClick={() => choose(kind)}
      style={{
        minHeight: 46,
        borderRadius: 12,
        border: 'none',
        cursor: 'pointer',
        fontSize: ms(15),
        fontWeight: 700,
        backgroundColor: primary ? GOLD_ACCENT : theme.backgroundElement,
        color: primary ? GOLD_ACCENT_LABEL : theme.text,
      }}
    >
      {t(`reviewPrompt.${kind}`)}
    </button>
  );

  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-label={t('reviewPrompt.title')}
      style={{ position: 'fixed', inset: 0, backgroundColor: 'rgba(0,0,0,0.45)', display: 'flex', alignItems: 'center', justifyContent: 'center', zIndex: 50 }}
    >
      <div style={{ maxWidth: 360, width: '100%', borderRadius: 16, padding: Spacing.four, display: 'flex', flexDirection: 'column', gap: Spacing.three, backgroundColor: theme.background, color: theme.text }}>
        <strong style={{ fontSize: ms(18) }}>{t('reviewPrompt.title')}</strong>
        <span style={{ color: theme.textSecondary }}>{t('reviewPrompt.message')}</span>
        {button('positive', true)}
        {button('negative')}
        {button('later')}
      </div>
    </div>
  );
}
