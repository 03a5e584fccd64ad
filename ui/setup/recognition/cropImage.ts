// Renders the chosen area of an image, turned by a multiple of 90°, to a JPEG whose sides stay between
// 400 and 2000 pixels.

export interface CropArea {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const CROP_MIN_SIDE = 400;
export const CROP_MAX_SIDE = 2000;
export const CROP_JPEG_QUALITY = 0.92;

/** The output size of a crop: scaled so that the longer side is at most 2000 and the shorter at least 400. */
export function cropOutputSize(width: number, height: number): { width: number; height: number } {
  const w = Math.max(1, width);
  const h = Math.max(1, height);
  let scale = 1;
  if (Math.max(w, h) * scale > CROP_MAX_SIDE) scale = CROP_MAX_SIDE / Math.max(w, h);
  if (Math.min(w, h) * scale < CROP_MIN_SIDE) scale = CROP_MIN_SIDE / Math.min(w, h);
  const clamp = (v: number) => Math.min(CROP_MAX_SIDE, Math.max(CROP_MIN_SIDE, Math.round(v)));
  return { width: clamp(w * scale), height: clamp(h * scale) };
}

export interface Size {
  width: number;
  height: number;
}

/** The size of an image turned by `rotation` degrees (a multiple of 90). */
export function turnedSize(natural: Size, rotation: number): Size {
  return Math.round(rotation / 90) % 2 === 0 ? natural : { width: natural.height, height: natural.width };
}

/** The turned image drawn as large as fits in the frame, and the scale from its pixels to the screen's. */
export function fitInFrame(turned: Size, frame: Size): Size & { scale: number } {
  if (turned.width <= 0 || turned.height <= 0 || frame.width <= 0 || frame.height <= 0) return { width: 0, height: 0, scale: 0 };
  const scale = Math.min(frame.width / turned.width, frame.height / turned.height);
  return { width: turned.width * scale, height: turned.height * scale, scale };
}

/** A crop frame given in percent of the turned image, in that image's pixels. */
export function percentCropToArea(crop: { x: number; y: number; width: number; height: number }, turned: Size): CropArea {
  return {
    x: (crop.x / 100) * turned.width,
    y: (crop.y / 100) * turned.height,
    width: (crop.width / 100) * turned.width,
    height: (crop.height / 100) * turned.height,
  };
}

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('image_unreadable'));
    img.src = src;
  });
}

/**
 * The crop as a JPEG, or null when no canvas or no JPEG can be made. `area` is in the pixels of the image
 * turned by `rotation` degrees (as the cropper reports it).
 */
export async function renderCropJpeg(src: string, area: CropArea, rotation: number): Promise<Blob | null> {
  let img: HTMLImageElement;
  try {
    img = await loadImage(src);
  } catch {
    return null;
  }
  const turns = (((Math.round(rotation / 90) % 4) + 4) % 4) as 0 | 1 | 2 | 3;
  const rotW = turns % 2 === 0 ? img.naturalWidth : img.naturalHeight;
  const rotH = turns % 2 === 0 ? img.naturalHeight : img.naturalWidth;
  const turned = document.createElement('canvas');
  turned.width = rotW;
  turned.height = rotH;
  const tctx = turned.getContext('2d');
  if (!tctx) return null;
  tctx.translate(rotW / 2, rotH / 2);
  tctx.rotate((turns * Math.PI) / 2);
  tctx.drawImage(img, -img.naturalWidth / 2, -img.naturalHeight / 2);
  const out = cropOutputSize(area.width, area.height);
  const canvas = document.createElement('canvas');
  canvas.width = out.width;
  canvas.height = out.height;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.drawImage(turned, area.x, area.y, area.width, area.height, 0, 0, out.width, out.height);
  return new Promise((resolve) => {
    try {
      canvas.toBlob((blob) => resolve(blob && blob.size > 0 ? blob : null), 'image/jpeg', CROP_JPEG_QUALITY);
    } catch {
      resolve(null);
    }
  });
}
