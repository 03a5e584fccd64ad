// The settings and about screen with its panels, support contact and app sharing. The stores and
// links they show live in ui/shell (preferences, remote/links, bridge/openExternalUrl).

export { AboutScreen } from './AboutScreen';
export { FeedbackPreferencePanel } from './FeedbackPreferencePanel';
export { LegalLinksPanel } from './LegalLinksPanel';
export { normalizeMessengerMeUrl, openMessengerSupport } from './supportContact';
export { appShareMessage, defaultSharePlatform, shareApp } from './shareApp';
export type { ShareAppResult, SharePlatform } from './shareApp';
