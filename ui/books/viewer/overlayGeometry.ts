// Size and place of the floating comment card inside its layer.

import { DEFAULT_COMMENT_OVERLAY, type OverlayPosition } from './commentOverlay';

export interface Size {
  width: number;
  height: number;
}

/** Width before the layer has been measured is that of a 360-pixel layer. */
export const UNMEASURED_LAYER_WIDTH = 360;
/** Text height cap before the layer has been measured. */
export const UNMEASURED_TEXT_MAX_HEIGHT = 220;

export function overlayCardWidth(layerWidth: number): number {
  return Math.max(0, Math.min(layerWidth - 32, 380));
}

export function overlayTextMaxHeight(layerHeight: number): number {
  return layerHeight > 0 ? layerHeight * 0.4 : UNMEASURED_TEXT_MAX_HEIGHT;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);

/** The card's top-left corner in pixels, kept inside the layer. */
export function overlayPixels(position: OverlayPosition, layer: Size, card: Size): { x: number; y: number } {
  return {
    x: clamp(position.nx * layer.width, 0, Math.max(0, layer.width - card.width)),
    y: clamp(position.ny * layer.height, 0, Math.max(0, layer.height - card.height)),
  };
}

/** A pixel position as fractions of the layer (the default when the layer has no size). */
export function overlayNorm(x: number, y: number, layer: Size): OverlayPosition {
  if (layer.width === 0 || layer.height === 0) return { ...DEFAULT_COMMENT_OVERLAY };
  return { nx: x / layer.width, ny: y / layer.height };
}

/** A drag starts once the pointer has moved more than this many pixels. */
export const DRAG_THRESHOLD = 2;

export function clampCardPosition(x: number, y: number, layer: Size, card: Size): { x: number; y: number } {
  return {
    x: clamp(x, 0, Math.max(0, layer.width - card.width)),
    y: clamp(y, 0, Math.max(0, layer.height - card.height)),
  };
}
