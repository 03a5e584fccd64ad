import type { HTMLAttributes } from 'react';
import { useTheme } from './themeStore';
import type { AppThemeColor } from './tokens';

export interface ThemedViewProps extends HTMLAttributes<HTMLDivElement> {
  type?: AppThemeColor;
}

/** A view whose background is the theme colour named by `type` (transparent without one). */
export function ThemedView({ type, style, ...rest }: ThemedViewProps) {
  const theme = useTheme();
  return <div {...rest} style={{ backgroundColor: type ? theme[type] : 'transparent', ...style }} />;
}
