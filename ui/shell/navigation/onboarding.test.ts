import { beforeEach, describe, expect, it, vi } from 'vitest';

beforeEach(() => {
  window.localStorage.clear();
  vi.resetModules();
});

describe('onboarding store', () => {
  it('completes and requests tours, remembers book guides, and persists only the seen flags', async () => {
    const { useOnboardingStore } = await import('./onboardingStore');
    const s = () => useOnboardingStore.getState();
    s().requestSolveTour();
    expect(s().pendingSolveTour).toBe(true);
    s().completeSolveTour();
    expect(s()).toMatchObject({ pendingSolveTour: false, hasSeenSolveTour: true, hasSeenPlayControlsTour: false });
    expect(s().hasSeenBookGuide('vkr')).toBe(false);
    s().markBookGuideSeen('vkr');
    expect(s().hasSeenBookGuide('vkr')).toBe(true);
    s().requestPlayControlsTour();
    await new Promise((r) => setTimeout(r, 0));
    const envelope = JSON.parse(window.localStorage.getItem('brenquist\\onboarding')!);
    expect(envelope).toEqual({
      state: {
        hasSeenCucControlsTour: false,
        hasSeenPlayControlsTour: false,
        hasSeenBoardSetupTour: false,
        hasSeenSolveTour: true,
        hasSeenLibraryToolsTour: false,
        seenBookGuides: { vkr: true },
      },
      version: 0,
    });
  });

  it('counts a guide as seen only when its stored entry is exactly true', async () => {
    window.localStorage.setItem('brenquist\\onboarding', JSON.stringify({ state: { seenBookGuides: { a: true, b: 'yes', c: 1 } }, version: 0 }));
    const { useOnboardingStore } = await import('./onboardingStore');
    await useOnboardingStore.readBack();
    const s = useOnboardingStore.getState();
    expect([s.hasSeenBookGuide('a'), s.hasSeenBookGuide('b'), s.hasSeenBookGuide('c'), s.hasSeenBookGuide('d')]).toEqual([true, false, false, false]);
  });
});
