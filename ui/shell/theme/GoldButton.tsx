// The gold button of the first-run screens and the update screen: white bold label in the rounded
// font, radius 12, drawn at opacity 0.88 while pressed; disabled it turns `backgroundSelected`.

import type { CSSProperties, ReactNode } from 'react';
import { ms } from './scaling';
import { useTheme } from './themeStore';
import { Fonts, GOLD_ACCENT, GOLD_ACCENT_LABEL } from './tokens';
import { usePressed } from './usePressed';

export interface GoldButtonProps {
  onClick: () => void;
  disabled?: boolean;
  testId?: string;
  /** Size and spacing of the caller's layout. */
  style?: CSSProperties;
  children: ReactNode;
}

export function GoldButton({ onClick, disabled = false, testId, style, children }: GoldButtonProps) {
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      data-testid={testId}
      disabled={disabled}
      onClick={onClick}
      {...pressHandlers}
      style={{
        borderRadius: 12,
        border: 'none',
        cursor: disabled ? 'default' : 'pointer',
        backgroundColor: disabled ? theme.backgroundSelected : GOLD_ACCENT,
        opacity: !disabled && pressed ? 0.88 : 1,
        color: GOLD_ACCENT_LABEL,
        fontWeight: 700,
        fontFamily: Fonts.rounded,
        fontSize: ms(16),
        ...style,
      }}
    >
      {children}
    </button>
  );
}
