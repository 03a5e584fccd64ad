import { describe, expect, it } from 'vitest';
import { cropOutputSize, fitInFrame, percentCropToArea, turnedSize } from './cropImage';

describe('crop output size', () => {
  it.each([
    ['a crop inside the limits keeps its size', 900, 1000, 900, 1000],
    ['a small crop is scaled up to 400 on its shorter side', 200, 250, 400, 500],
    ['a large crop is scaled down to 2000 on its longer side', 4000, 3000, 2000, 1500],
    ['a very long crop keeps both sides within the limits', 5000, 200, 2000, 400],
    ['a zero-sized crop still gives a drawable canvas', 0, 0, 400, 400],
  ])('%s', (_n, w, h, ew, eh) => {
    expect(cropOutputSize(w, h)).toEqual({ width: ew, height: eh });
  });
});

describe('crop frame geometry', () => {
  const wide = { width: 1920, height: 1080 };
  it.each([
    [0, { width: 1920, height: 1080 }],
    [90, { width: 1080, height: 1920 }],
    [180, { width: 1920, height: 1080 }],
    [270, { width: 1080, height: 1920 }],
  ])('turned by %i°, a wide screenshot is %o', (rotation, size) => {
    expect(turnedSize(wide, rotation)).toEqual(size);
  });

  it('fits the turned image in the frame, as large as it goes', () => {
    expect(fitInFrame(wide, { width: 640, height: 440 })).toEqual({ width: 640, height: 360, scale: 1 / 3 });
    expect(fitInFrame({ width: 1080, height: 1920 }, { width: 640, height: 440 })).toEqual({ width: 247.5, height: 440, scale: 440 / 1920 });
    expect(fitInFrame(wide, { width: 0, height: 440 })).toEqual({ width: 0, height: 0, scale: 0 });
  });

  it('a tall frame cut out of a wide screenshot keeps its own shape', () => {
    // the board's part of a 1920 × 1080 screenshot: 25 % of the width, all of the height
    expect(percentCropToArea({ x: 37.5, y: 0, width: 25, height: 100 }, wide)).toEqual({ x: 720, y: 0, width: 480, height: 1080 });
  });
});
