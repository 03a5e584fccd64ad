// Moderate scaling of sizes with the window, read once when the interface loads.

export const GUIDELINE_BASE_WIDTH = 350;
export const GUIDELINE_BASE_HEIGHT = 680;
export const SCALE_WIDTH_CAP = 430;
const CAP_FACTOR = SCALE_WIDTH_CAP / GUIDELINE_BASE_WIDTH; // 1.2285714285714286

export interface WindowMetrics {
  width: number;
  height: number;
  pixelRatio: number;
}

export interface Scaler {
  s(size: number): number;
  vs(size: number): number;
  ms(size: number, factor?: number): number;
  mvs(size: number, factor?: number): number;
}

/** Builds the four scaling functions for one window size and device pixel ratio. */
export function createScaler({ width, height, pixelRatio }: WindowMetrics): Scaler {
  const short = Math.min(width, height);
  const long = Math.max(width, height);
  const ratio = pixelRatio > 0 && Number.isFinite(pixelRatio) ? pixelRatio : 1;
  // nearest device pixel, halves rounded up
  const px = (v: number) => Math.floor(v * ratio + 0.5) / ratio;
  const s = (x: number) => px(Math.min((short / GUIDELINE_BASE_WIDTH) * x, x * CAP_FACTOR));
  const vs = (x: number) => px(Math.min((long / GUIDELINE_BASE_HEIGHT) * x, x * CAP_FACTOR));
  return {
    s,
    vs,
    ms: (x, factor = 0.5) => px(x + (s(x) - x) * factor),
    mvs: (x, factor = 0.5) => px(x + (vs(x) - x) * factor),
  };
}

function readWindowMetrics(): WindowMetrics {
  if (typeof window === 'undefined') return { width: 1100, height: 800, pixelRatio: 1 };
  return {
    width: window.innerWidth || 1100,
    height: window.innerHeight || 800,
    pixelRatio: window.devicePixelRatio || 1,
  };
}

const scaler = createScaler(readWindowMetrics());

export const s = scaler.s;
export const vs = scaler.vs;
export const ms = scaler.ms;
export const mvs = scaler.mvs;
