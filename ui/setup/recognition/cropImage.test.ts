import { describe, expect, it } from 'vitest';
import { cropOutputSize } from './cropImage';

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
