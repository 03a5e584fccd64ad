import { describe, expect, it } from 'vitest';
import { BOARD_PALETTE } from './boardPalette';
import { createScaler } from './scaling';
import { makeSpacing, PLAY_ACCENT, WOOD_APP_THEME, woodAppTheme, woodControlChrome } from './tokens';
import { bundledWebImageSource } from './wood';
import { resolveColorScheme } from './themeStore';

describe('scaling', () => {
  it('gives the spacing scale at device pixel ratio 2 on a wide window', () => {
    const scale = createScaler({ width: 1100, height: 800, pixelRatio: 2 });
    expect(makeSpacing(scale)).toEqual({ half: 2.5, one: 4.5, two: 9, three: 18, four: 27, five: 36, six: 71.5 });
    expect(scale.ms(16)).toBe(18);
  });

  it('rounds halves up to whole pixels at ratio 1', () => {
    const scale = createScaler({ width: 800, height: 600, pixelRatio: 1 });
    const spacing = makeSpacing(scale);
    expect([spacing.one, spacing.two, spacing.three, spacing.six]).toEqual([5, 9, 18, 72]);
  });

  it.each([
    // short side, size, s, ms
    [350, 16, 16, 16],
    [430, 16, 19.5, 18],
    [2000, 10, 12.5, 11.5], // capped at 430 / 350; 11.25 rounds up to 11.5
    [300, 14, 12, 13],
  ])('window short side %d: s(%d) = %d, ms = %d (ratio 2)', (short, size, sExpected, msExpected) => {
    const scale = createScaler({ width: short, height: 1200, pixelRatio: 2 });
    expect(scale.s(size)).toBe(sExpected);
    expect(scale.ms(size)).toBe(msExpected);
  });

  it('scales vertical sizes by the long side, with its own factor', () => {
    const scale = createScaler({ width: 800, height: 680, pixelRatio: 1 });
    expect(scale.vs(10)).toBe(12); // 800 / 680 * 10 = 11.76 -> 12
    expect(scale.mvs(10, 1)).toBe(12);
    expect(scale.mvs(10, 0)).toBe(10);
  });
});

describe('application theme', () => {
  it.each([
    ['text', '#5a3814', '#efe6d4'],
    ['background', '#fbf0d2', '#8a6238'],
    ['backgroundElement', '#dcc49a', '#5c3d24'],
    ['backgroundSelected', '#c4a06a', '#7a5a38'],
    ['textSecondary', '#7a5530', '#c8b898'],
  ] as const)('%s is %s light and %s dark', (key, light, dark) => {
    expect(WOOD_APP_THEME.light[key]).toBe(light);
    expect(WOOD_APP_THEME.dark[key]).toBe(dark);
  });

  it('derives the dark theme from the dark palette except its text colour', () => {
    expect({ ...woodAppTheme(BOARD_PALETTE.dark), text: WOOD_APP_THEME.dark.text }).toEqual(WOOD_APP_THEME.dark);
    expect(woodAppTheme(BOARD_PALETTE.dark).text).not.toBe(WOOD_APP_THEME.dark.text);
  });

  it('takes the play accent surfaces from the palette', () => {
    expect(PLAY_ACCENT.light).toMatchObject({ primary: '#2f7a4f', primaryFg: '#fbf0d2', surface: '#fbf0d2', border: '#c4a06a' });
    expect(PLAY_ACCENT.dark).toMatchObject({ primary: '#7ec79b', primaryFg: '#2a1608', surface: '#5c3d24', border: '#7a5a38' });
  });

  it('draws wooden controls darker when active', () => {
    expect(woodControlChrome(BOARD_PALETTE.light)).toEqual({ backgroundColor: '#8a5524', borderColor: '#5a3014', color: '#f6e8c4' });
    expect(woodControlChrome(BOARD_PALETTE.light, true)).toEqual({ backgroundColor: '#5a3014', borderColor: '#fbf0d2', color: '#f6e8c4' });
  });

  it.each([
    ['system', 'dark', 'dark'],
    ['system', 'light', 'light'],
    ['light', 'dark', 'light'],
    ['dark', 'light', 'dark'],
  ] as const)('preference %s with system %s resolves to %s', (preference, system, expected) => {
    expect(resolveColorScheme(preference, system)).toBe(expected);
  });
});

describe('bundledWebImageSource', () => {
  it.each([
    ['./assets/wood.jpg', `${window.location.origin}/assets/wood.jpg`],
    ['/assets/wood.jpg', `${window.location.origin}/assets/wood.jpg`],
    ['assets/wood.jpg', `${window.location.origin}/assets/wood.jpg`],
    ['https://example.org/a.png', 'https://example.org/a.png'],
    ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
  ])('%s -> %s', (uri, expected) => {
    expect(bundledWebImageSource(uri)).toBe(expected);
    expect(bundledWebImageSource({ uri, width: 3 })).toEqual({ uri: expected, width: 3 });
  });
});
