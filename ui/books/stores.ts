// Every persisted store of the books feature, created here so that start-up reads them back in order.

export { useCatalogVisitStore } from './catalog/visitStore';
export { useStudyProgressStore } from './study/studyProgress';
export { useBookmarkStore } from './viewer/bookmarks';
export { useCommentOverlayStore } from './viewer/commentOverlay';
export { useTrainingProgressStore } from './trainer/trainingProgress';
export { useSolvePreferenceStore } from './trainer/solvePreferences';
export { useUserBooksStore } from './userBooks/store';
export { useVodedVisitStore } from './voded/visitStore';
