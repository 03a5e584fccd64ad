// The interface frame: the root layout with its start-up gate, the tabs and the first-run screens.
// The stack screen with its header, and what screens use of the frame (header options, tours, the
// onboarding store), are in ui/shell/navigation.
export { AppIntroScreen, INTRO_SLIDES } from './AppIntroScreen';
export { LanguageOnboardingScreen, LANGUAGE_OPTIONS } from './LanguageOnboardingScreen';
export { LoadingView } from './LoadingView';
export { ForceUpdateScreen } from './ForceUpdateScreen';
export { AnalyticsIdentitySync, AnalyticsScreenTracker, screenNameFor } from './analyticsComponents';
