// Translation overlays of the built-in catalogue: keys, look-ups, lazy loaders, hooks and the
// localisation of catalogue labels.

export * from './keys';
export * from './lookup';
export { OVERLAY_LOCALES, overlayChunkName } from './chunks';
export type { OverlayLocale } from './chunks';
export * from './loaders';
export * from './hooks';
export * from './localize';
