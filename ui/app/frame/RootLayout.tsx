// The root of the interface: the start-up gate inside the wood shell.

import { useEffect, useRef } from 'react';
import { rehydratePreferences } from '../../shell/persistence';
import PikafishNnuePrefetch from '../../engine/nnue/PikafishNnuePrefetch';
import ReviewPromptModal from '../placeholders/ReviewPromptModal';
import { initAnalytics } from '../../shell/remote/analytics';
import { AppRoutes, preloadScreenAt } from '../routes/AppRoutes';
import { useThemeStore } from '../../shell/theme/themeStore';
import { WoodAppShell } from '../../shell/theme/wood';
import { useForceUpdate, type ForceUpdateState } from '../update/useForceUpdate';
import { AnalyticsIdentitySync, AnalyticsScreenTracker } from './analyticsComponents';
import { AppIntroScreen } from './AppIntroScreen';
import { ForceUpdateScreen } from './ForceUpdateScreen';
import { LanguageOnboardingScreen } from './LanguageOnboardingScreen';
import { LoadingView } from './LoadingView';
import { useLocaleStore } from './localeBinding';
import { NavigationThemeProvider, useAppNavigationTheme } from '../../shell/navigation/stack';
import { FeatureTourProvider } from '../../shell/navigation/tours';
import '../stores'; // every persisted store, registered for the start-up read-back

export type GateState = 'loading' | 'update' | 'language' | 'intro' | 'app';

export interface GateInputs {
  themeReady: boolean;
  localeReady: boolean;
  forceUpdate: ForceUpdateState['status'];
  hasChosenLocale: boolean;
  hasSeenAppIntro: boolean;
}

/** What the window shows, checked in this order. */
export function gateState(i: GateInputs): GateState {
  if (!i.themeReady || !i.localeReady || i.forceUpdate === 'checking') return 'loading';
  if (i.forceUpdate === 'required') return 'update';
  if (!i.hasChosenLocale) return 'language';
  if (!i.hasSeenAppIntro) return 'intro';
  return 'app';
}

function TheApplication() {
  const navigationTheme = useAppNavigationTheme();
  return (
    <NavigationThemeProvider value={navigationTheme}>
      <PikafishNnuePrefetch />
      <AnalyticsIdentitySync />
      <AnalyticsScreenTracker />
      <ReviewPromptModal />
      <FeatureTourProvider>
        <AppRoutes />
      </FeatureTourProvider>
    </NavigationThemeProvider>
  );
}

let readBack: Promise<void> | null = null;

/**
 * Starts reading back the stored preferences, once per run. The entry point calls it before the first
 * render, so that the host's answers come while the loading view is drawn; the layout calls it too.
 */
export function startPreferenceReadBack(): Promise<void> {
  readBack ??= rehydratePreferences();
  return readBack;
}

type LocaleState = ReturnType<typeof useLocaleStore.getState>;

/**
 * Starts fetching the code of the window's first screen once the stored language choice is read back and
 * says that the onboarding is done (otherwise its screens come first), so that the code loads while the
 * other preferences are read back and the loading view is drawn, not after.
 */
export function preloadFirstScreen(preload: () => void = () => preloadScreenAt(window.location.pathname)): void {
  const settle = (s: LocaleState) => {
    if (!s._hasHydrated) return false;
    if (s.hasChosenLocale && s.hasSeenAppIntro) preload();
    return true;
  };
  if (settle(useLocaleStore.getState())) return;
  const stop = useLocaleStore.subscribe((s) => {
    if (settle(s)) stop();
  });
}

export function RootLayout() {
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void startPreferenceReadBack();
    initAnalytics();
  }, []);

  const forceUpdate = useForceUpdate();
  const state = gateState({
    themeReady: useThemeStore((s) => s._hasHydrated),
    localeReady: useLocaleStore((s) => s._hasHydrated),
    forceUpdate: forceUpdate.status,
    hasChosenLocale: useLocaleStore((s) => s.hasChosenLocale),
    hasSeenAppIntro: useLocaleStore((s) => s.hasSeenAppIntro),
  });

  return (
    <WoodAppShell>
      <div data-gate={state} style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
        {state === 'loading' ? <LoadingView /> : null}
        {state === 'update' && forceUpdate.status === 'required' ? <ForceUpdateScreen info={forceUpdate.info} /> : null}
        {state === 'language' ? <LanguageOnboardingScreen /> : null}
        {state === 'intro' ? <AppIntroScreen source="onboarding" /> : null}
        {state === 'app' ? <TheApplication /> : null}
      </div>
    </WoodAppShell>
  );
}
