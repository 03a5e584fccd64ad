import { describe, expect, it } from 'vitest';
import { chevronBack, flashOutline, helpCircleOutline } from 'ionicons/icons';
import { standaloneIconUri } from './Icon';

describe('standalone icon images', () => {
  it.each([
    ['chevron-back', chevronBack],
    ['flash-outline', flashOutline],
    ['help-circle-outline', helpCircleOutline],
  ])('%s carries its fill and stroke as attributes', (_name, uri) => {
    const svg = standaloneIconUri(uri);
    expect(svg).not.toMatch(/class='ionicon/);
    expect(svg).toContain("fill='black' stroke='black'");
  });

  it('keeps stroked outlines unfilled with the set stroke width', () => {
    expect(standaloneIconUri(chevronBack)).toMatch(/fill='none'/);
    expect(standaloneIconUri(flashOutline)).toMatch(/fill='none' stroke-width='32'/);
  });
});
