// A library row: a card that links somewhere, with a stripe in the row's accent colour, the title, an
// optional Chinese title, description and meta line, and a chevron.

import type { CSSProperties, ReactNode } from 'react';
import { Link } from 'react-router';
import { Icon } from '../../shell/icons/Icon';
import { Fonts, Spacing, ms, useColorScheme, usePressed, useTheme } from '../../shell/theme';
import type { AccentKey } from '../catalog';

/** Accent colours of library rows, light / dark. */
export const LIBRARY_ACCENTS: Readonly<Record<AccentKey, { light: string; dark: string }>> = Object.freeze({
  vkr: { light: '#b02d2c', dark: '#fe665f' },
  qtb: { light: '#c47a10', dark: '#ffdea5' },
  sha: { light: '#2f7a4f', dark: '#7ec79b' },
  qzg: { light: '#3a4ba5', dark: '#8a99e8' },
});

export function useAccentColor(accentKey: AccentKey): string {
  return LIBRARY_ACCENTS[accentKey][useColorScheme()];
}

/** The accessible label of a row: its present texts joined with ". ". */
export const libraryRowLabel = (parts: ReadonlyArray<string | null | undefined>): string =>
  parts.filter((p): p is string => !!p && p.trim() !== '').join('. ');

export interface LibraryRowProps {
  href: string;
  accentKey: AccentKey;
  title: string;
  titleZh?: string;
  description?: string;
  meta?: string;
  accessibilityLabel?: string;
  testId?: string;
  onPress?: () => void;
  /** Drawn after the chevron-less texts, e.g. a badge. */
  trailing?: ReactNode;
}

const clamp = (lines: number): CSSProperties => ({
  display: '-webkit-box',
  WebkitLineClamp: lines,
  WebkitBoxOrient: 'vertical',
  overflow: 'hidden',
});

export function LibraryRow({ href, accentKey, title, titleZh, description, meta, accessibilityLabel, testId, onPress, trailing }: LibraryRowProps) {
  const theme = useTheme();
  const accent = useAccentColor(accentKey);
  const { pressed, pressHandlers } = usePressed();
  return (
    <Link
      to={href}
      onClick={onPress}
      aria-label={accessibilityLabel ?? libraryRowLabel([title, titleZh, description, meta])}
      data-testid={testId ?? 'library-row'}
      data-accent={accentKey}
      {...pressHandlers}
      style={{
        display: 'flex',
        alignItems: 'stretch',
        textDecoration: 'none',
        borderRadius: 14,
        overflow: 'hidden',
        background: theme.backgroundElement,
        border: `1px solid ${pressed ? accent : theme.backgroundSelected}`,
      }}
    >
      <span aria-hidden style={{ width: 5, flex: 'none', background: accent }} />
      <span style={{ flex: 1, minWidth: 0, padding: `${Spacing.three - 4}px ${Spacing.three}px`, display: 'flex', flexDirection: 'column', gap: 2 }}>
        <span style={{ fontFamily: Fonts.serif, fontSize: ms(18), lineHeight: `${ms(24)}px`, fontWeight: 600, color: theme.text }}>{title}</span>
        {titleZh ? (
          <span style={{ fontFamily: Fonts.serif, fontSize: ms(14), lineHeight: `${ms(19)}px`, color: theme.textSecondary, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>
            {titleZh}
          </span>
        ) : null}
        {description ? (
          <span style={{ fontSize: ms(14), lineHeight: `${ms(20)}px`, color: theme.textSecondary, ...clamp(2) }}>{description}</span>
        ) : null}
        {meta ? <span style={{ fontSize: ms(13), lineHeight: `${ms(18)}px`, fontWeight: 500, color: accent }}>{meta}</span> : null}
      </span>
      {trailing}
      <span aria-hidden style={{ display: 'flex', alignItems: 'center', paddingRight: Spacing.three, color: accent }}>
        <Icon name="chevron-forward" size={20} color={accent} />
      </span>
    </Link>
  );
}
