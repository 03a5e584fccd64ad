// The interface frame: stack header options, feature tours, the onboarding store, foreground detection
// and the first-run screens.
//
// A stack screen sets its header with:
//   useScreenOptions(stackOptions({ title: t('play.title'), subtitle, headerRight: () => <TourHelpButton … /> }));
export {
  NavigationThemeProvider,
  StackHeaderTitle,
  StackScreen,
  WebStackBackButton,
  stackOptions,
  stackScreenOptions,
  useAppNavigationTheme,
  useNavigationTheme,
  useScreenOptions,
  useStackScreenOptions,
} from './stack';
export type { HeaderTitleProps, NavigationTheme, StackOptionsInput, StackScreenOptions } from './stack';
export { FeatureTourProvider, HeaderTourPressable, TourHelpButton, TourStep, useFeatureTour } from './tours';
export type { FeatureTour, FeatureTourOptions, TourHelpButtonProps, TourStepProps } from './tours';
export { TOURS, useOnboardingStore } from './onboardingStore';
export type { TourName } from './onboardingStore';
export { useOnAppForeground } from './useOnAppForeground';
export { AppIntroScreen, INTRO_SLIDES } from './AppIntroScreen';
export { LanguageOnboardingScreen, LANGUAGE_OPTIONS } from './LanguageOnboardingScreen';
export { LoadingView } from './LoadingView';
export { ForceUpdateScreen } from './ForceUpdateScreen';
export { AnalyticsIdentitySync, AnalyticsScreenTracker, screenNameFor } from './analyticsComponents';
