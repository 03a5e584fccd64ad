export {
  PROSE_SOURCE_NAMES,
  isAnnotatorOnly,
  isCatalogBlurb,
  isVariationTreeLabel,
  localizedProse,
  overlayTranslation,
  removeVariationMarkers,
  stripDisplayedTreeNav,
  stripSourceJunk,
} from './prose';
export type { CommentOverlay, ProseSourceNames } from './prose';
export { localizeCuc } from './localizeCuc';
export { clearCommentOverlayCache, loadCommentOverlay, peekCommentOverlay } from './overlayLoader';
export type { CommentOverlayLoad } from './overlayLoader';
export { useCommentOverlay, useLocalizedItem } from './useCommentOverlay';
