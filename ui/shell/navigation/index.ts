// What screens take from the frame: the stack screen and its header options, feature tours, the
// onboarding store, foreground detection and the fixed element identifiers. The root layout, tabs and
// routes that put screens together are ui/app.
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
export { ASO, asoBookId, asoMethodId, asoSectionId, asoTabId } from './aso';
export type { AsoTabName } from './aso';
