// Preferences and prompts that outlive a run and that screens of any feature read or trigger: move
// feedback (sounds, vibration), the rating prompt, and the calls that do nothing on the desktop.
export {
  DEFAULT_FEEDBACK_PREFERENCE,
  FEEDBACK_STORE_KEY,
  useFeedbackPreferenceStore,
} from './feedbackPreference';
export type { FeedbackPreferenceState, PersistedFeedbackPreference } from './feedbackPreference';
export {
  REVIEW_PROMPT_AVAILABLE,
  REVIEW_PROMPT_COOLDOWN_MS,
  REVIEW_PROMPT_DELAY_MS,
  REVIEW_PROMPT_MIN_RATED_WINS,
  REVIEW_PROMPT_MIN_STUDIED,
  ReviewPromptModal,
  hasReviewMilestone,
  maybeOfferReviewPrompt,
  shouldOfferReviewPrompt,
  useReviewPromptStore,
} from './reviewPrompt';
export type { ReviewMilestoneStats, ReviewPromptState, ReviewPromptTrigger } from './reviewPrompt';
export {
  ReviewReminderAsk,
  ReviewReminderSync,
  cancelReviewReminders,
  getReviewReminderPermission,
  requestReviewReminderPermission,
  requestStoreReview,
  scheduleReviewReminder,
  triggerHaptic,
} from './desktopInert';
