// Pieces shared by the opening-database screens: the accent colours, the list frame and the message screen.

import type { ReactNode, Ref } from 'react';
import { stackOptions, useScreenOptions } from '../../../shell/navigation';
import { Fonts, MaxContentWidth, PLAY_ACCENT, Spacing, ms, useColorScheme, useTheme } from '../../../shell/theme';

/** The bar colour of a row that is not the remembered one. */
export const ROW_BAR = '#2f6f8f';

export function useAccent() {
  const scheme = useColorScheme();
  const theme = useTheme();
  const accent = PLAY_ACCENT[scheme];
  const tint = scheme === 'dark' ? 'rgba(126,199,155,0.16)' : 'rgba(47,122,79,0.12)';
  return {
    accent: accent.primary,
    accentFg: accent.primaryFg,
    /** The remembered row's background: the accent's tint over the row colour. */
    surface: `linear-gradient(${tint}, ${tint}), ${theme.backgroundElement}`,
    /** Index numbers of other rows, readable on either theme. */
    badge: scheme === 'dark' ? '#8cc3dc' : ROW_BAR,
  };
}

/** A scrolling column of rows, centred and at most the content width wide. */
export function ListFrame({ testId, listRef, children, footer }: { testId: string; listRef?: Ref<HTMLDivElement>; children: ReactNode; footer?: ReactNode }) {
  return (
    <div data-testid={testId} style={{ flex: '1 1 auto', minHeight: 0, display: 'flex', flexDirection: 'column' }}>
      <div ref={listRef} data-testid={`${testId}-list`} style={{ flex: '1 1 auto', minHeight: 0, overflowY: 'auto' }}>
        <div style={{ maxWidth: MaxContentWidth, margin: '0 auto', padding: `0 ${Spacing.three}px ${Spacing.four}px` }}>{children}</div>
      </div>
      {footer}
    </div>
  );
}

/** A header block: title and meta line. */
export function ListHeader({ title, meta, height }: { title: string; meta?: string; height?: number }) {
  const theme = useTheme();
  return (
    <header style={{ minHeight: height, boxSizing: 'border-box', padding: `${Spacing.three}px 0 ${Spacing.two}px`, display: 'flex', flexDirection: 'column', justifyContent: 'center', gap: 4 }}>
      <h1 style={{ margin: 0, color: theme.text, fontFamily: Fonts.serif, fontSize: ms(24), fontWeight: 700, lineHeight: 1.2 }}>{title}</h1>
      {meta ? <div style={{ color: theme.textSecondary, fontSize: ms(14) }}>{meta}</div> : null}
    </header>
  );
}

/** A stack screen with only a title and a text (or a spinner). */
export function MessageScreen({ title, subtitle, text, children }: { title: string; subtitle?: string; text?: string; children?: ReactNode }) {
  const theme = useTheme();
  useScreenOptions(stackOptions({ title, ...(subtitle ? { subtitle } : {}) }));
  return (
    <div data-testid="voded-message" style={{ flex: '1 1 auto', display: 'flex', alignItems: 'center', justifyContent: 'center', padding: Spacing.four, color: theme.text, textAlign: 'center', fontSize: 15 }}>
      {children ?? text}
    </div>
  );
}

/** Row texts cut to one line. */
export const oneLine = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' } as const;
