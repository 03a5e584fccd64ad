// Which feature tours and book guides the user has seen.

import { createPersistedStore } from '../persistence';

export const TOURS = ['CucControls', 'PlayControls', 'BoardSetup', 'Solve', 'LibraryTools'] as const;
export type TourName = (typeof TOURS)[number];

interface OnboardingPersisted {
  hasSeenCucControlsTour: boolean;
  hasSeenPlayControlsTour: boolean;
  hasSeenBoardSetupTour: boolean;
  hasSeenSolveTour: boolean;
  hasSeenLibraryToolsTour: boolean;
  seenBookGuides: Record<string, true>;
}

interface OnboardingState extends OnboardingPersisted {
  pendingCucControlsTour: boolean;
  pendingPlayControlsTour: boolean;
  pendingBoardSetupTour: boolean;
  pendingSolveTour: boolean;
  pendingLibraryToolsTour: boolean;
  completeCucControlsTour: () => void;
  completePlayControlsTour: () => void;
  completeBoardSetupTour: () => void;
  completeSolveTour: () => void;
  completeLibraryToolsTour: () => void;
  requestCucControlsTour: () => void;
  requestPlayControlsTour: () => void;
  requestBoardSetupTour: () => void;
  requestSolveTour: () => void;
  requestLibraryToolsTour: () => void;
  hasSeenBookGuide: (bookKey: string) => boolean;
  markBookGuideSeen: (bookKey: string) => void;
}

export const useOnboardingStore = createPersistedStore<OnboardingState, OnboardingPersisted>(
  {
    name: 'onboarding',
    version: 0,
    partialize: (s) => ({
      hasSeenCucControlsTour: s.hasSeenCucControlsTour,
      hasSeenPlayControlsTour: s.hasSeenPlayControlsTour,
      hasSeenBoardSetupTour: s.hasSeenBoardSetupTour,
      hasSeenSolveTour: s.hasSeenSolveTour,
      hasSeenLibraryToolsTour: s.hasSeenLibraryToolsTour,
      seenBookGuides: s.seenBookGuides,
    }),
  },
  (set, get) => {
    const complete = (tour: TourName) => () =>
      set({ [`hasSeen${tour}Tour`]: true, [`pending${tour}Tour`]: false } as Partial<OnboardingState>);
    const request = (tour: TourName) => () => set({ [`pending${tour}Tour`]: true } as Partial<OnboardingState>);
    return {
      hasSeenCucControlsTour: false,
      hasSeenPlayControlsTour: false,
      hasSeenBoardSetupTour: false,
      hasSeenSolveTour: false,
      hasSeenLibraryToolsTour: false,
      seenBookGuides: {},
      pendingCucControlsTour: false,
      pendingPlayControlsTour: false,
      pendingBoardSetupTour: false,
      pendingSolveTour: false,
      pendingLibraryToolsTour: false,
      completeCucControlsTour: complete('CucControls'),
      completePlayControlsTour: complete('PlayControls'),
      completeBoardSetupTour: complete('BoardSetup'),
      completeSolveTour: complete('Solve'),
      completeLibraryToolsTour: complete('LibraryTools'),
      requestCucControlsTour: request('CucControls'),
      requestPlayControlsTour: request('PlayControls'),
      requestBoardSetupTour: request('BoardSetup'),
      requestSolveTour: request('Solve'),
      requestLibraryToolsTour: request('LibraryTools'),
      hasSeenBookGuide: (bookKey) => get().seenBookGuides?.[bookKey] === true,
      markBookGuideSeen: (bookKey) => set({ seenBookGuides: { ...get().seenBookGuides, [bookKey]: true } }),
    };
  },
);
