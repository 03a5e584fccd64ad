import type { CSSProperties, HTMLAttributes } from 'react';
import { ms } from './scaling';
import { useTheme } from './themeStore';
import { Fonts, type AppThemeColor } from './tokens';

export type ThemedTextType = 'default' | 'title' | 'subtitle' | 'small' | 'smallBold' | 'link' | 'linkPrimary' | 'code';

export const THEMED_TEXT_STYLES: Readonly<Record<ThemedTextType, CSSProperties>> = {
  default: { fontSize: ms(16), lineHeight: `${ms(24)}px`, fontWeight: 500 },
  title: { fontSize: ms(48), lineHeight: `${ms(52)}px`, fontWeight: 600 },
  subtitle: { fontSize: ms(32), lineHeight: `${ms(44)}px`, fontWeight: 600 },
  small: { fontSize: ms(14), lineHeight: `${ms(20)}px`, fontWeight: 500 },
  smallBold: { fontSize: ms(14), lineHeight: `${ms(20)}px`, fontWeight: 700 },
  link: { fontSize: ms(14), lineHeight: `${ms(30)}px` },
  linkPrimary: { fontSize: ms(14), lineHeight: `${ms(30)}px`, color: '#3c87f7' },
  code: { fontSize: ms(12), fontWeight: 500, fontFamily: Fonts.mono },
};

export interface ThemedTextProps extends HTMLAttributes<HTMLSpanElement> {
  type?: ThemedTextType;
  themeColor?: AppThemeColor;
}

/** Text in a theme colour with one of the shared text styles; the caller's style wins. */
export function ThemedText({ type = 'default', themeColor = 'text', style, ...rest }: ThemedTextProps) {
  const theme = useTheme();
  return <span {...rest} style={{ display: 'block', margin: 0, color: theme[themeColor], ...THEMED_TEXT_STYLES[type], ...style }} />;
}
