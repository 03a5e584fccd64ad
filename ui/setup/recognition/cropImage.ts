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
