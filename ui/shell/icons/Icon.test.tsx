import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { bookmark, chevronBack, flashOutline, helpCircleOutline, shieldHalfOutline } from 'ionicons/icons';
import { Icon, iconShape, standaloneIconUri } from './Icon';

afterEach(cleanup);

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

describe('icon shapes drawn in the page', () => {
  it.each([
    // an outline: stroked in the current colour, not filled
    ['flash-outline', flashOutline, /^<path d='M315[^>]*fill='none' stroke-width='32'\/>$/],
    // a filled shape
    ['bookmark', bookmark, /^<path d='[^']*'\/>$/],
    // outline and filled part in one
    ['shield-half-outline', shieldHalfOutline, /fill='none' stroke-width='32'\/><path d='M256 48[^']*Z'\/>$/],
  ])('%s keeps its shapes and the attributes its classes stood for', (_name, uri, body) => {
    const shape = iconShape(uri);
    expect(shape).toMatchObject({ viewBox: '0 0 512 512', fill: 'currentColor' });
    expect(shape?.body).toMatch(body);
    expect(shape?.body).not.toMatch(/class=|black/);
  });

  it('gives nothing for what is not an SVG image', () => {
    expect(iconShape('data:image/png;base64,AAAA')).toBeNull();
  });
});

describe('Icon', () => {
  it('draws the named icon as SVG in the page, in the colour asked for, scaled into its box', () => {
    const { container } = render(<Icon name="flash-outline" size={20} color="rgb(1, 2, 3)" />);
    const box = container.querySelector<HTMLElement>('[data-icon="flash-outline"]');
    expect(box?.style).toMatchObject({ width: '20px', height: '20px', color: 'rgb(1, 2, 3)' });
    const svg = box?.querySelector('svg');
    expect(svg?.getAttribute('viewBox')).toBe('0 0 512 512');
    expect([svg?.getAttribute('width'), svg?.getAttribute('height')]).toEqual(['100%', '100%']);
    const path = svg?.querySelector('path');
    expect(path?.namespaceURI).toBe('http://www.w3.org/2000/svg');
    expect([path?.getAttribute('fill'), path?.getAttribute('stroke-width')]).toEqual(['none', '32']);
    expect(svg?.getAttribute('stroke')).toBe('currentColor');
  });

  it('keeps its box for a name it does not know, with nothing drawn', () => {
    const { container } = render(<Icon name="no-such-icon" />);
    const box = container.querySelector<HTMLElement>('[data-icon="no-such-icon"]');
    expect(box?.style.width).toBe('24px');
    expect(box?.querySelector('svg')).toBeNull();
  });
});
