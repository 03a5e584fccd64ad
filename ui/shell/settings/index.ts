// The settings and about screen, outside links, app sharing, element identifiers, the feedback and
// rating-prompt stores, and the calls that do nothing on the desktop.

export { AboutScreen } from './AboutScreen';
export { FeedbackPreferencePanel } from './FeedbackPreferencePanel';
export { LegalLinksPanel } from './LegalLinksPanel';
export { ASO, asoBookId, asoMethodId, asoSectionId, asoTabId } from './aso';
export type { AsoTabName } from './aso';
export { openExternalUrl, openableUrl } from './openExternalUrl';
export {
  SITE_URL,
  SUPPORT_EMAIL,
  feedbackMailUrl,
  legalLocaleFromLanguage,
  licensesUrl,
  privacyPolicyUrl,
  termsOfUseUrl,
} from './links';
export type { LegalLocale } from './links';
export { normalizeMessengerMeUrl, openMessengerSupport } from './supportContact';
export { appShareMessage, defaultSharePlatform, shareApp } from './shareApp';
export type { ShareAppResult, SharePlatform } from './shareApp';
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
