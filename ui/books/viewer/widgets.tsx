// Small pieces of the viewer: the wooden control button, the spinner, the switch.

import type { CSSProperties, ReactNode } from 'react';
import { Icon } from '../../shell/icons/Icon';
import { useBoardPalette, usePressed, woodControlChrome } from '../../shell/theme';

export function WoodButton({
  icon,
  label,
  onPress,
  disabled = false,
  active = false,
  testId,
  children,
  style,
}: {
  icon: string;
  label: string;
  onPress: () => void;
  disabled?: boolean;
  active?: boolean;
  testId?: string;
  children?: ReactNode;
  style?: CSSProperties;
}) {
  const palette = useBoardPalette();
  const chrome = woodControlChrome(palette, active);
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-testid={testId}
      disabled={disabled}
      aria-pressed={active || undefined}
      onClick={onPress}
      {...pressHandlers}
      style={{
        position: 'relative',
        height: 48,
        minWidth: 44,
        padding: '0 10px',
        borderRadius: 10,
        border: `${active ? 1.5 : 1}px solid ${chrome.borderColor}`,
        background: chrome.backgroundColor,
        color: chrome.color,
        opacity: disabled ? 0.35 : pressed ? 0.7 : 1,
        cursor: disabled ? 'default' : 'pointer',
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        ...style,
      }}
    >
      <Icon name={icon} size={22} />
      {children}
    </button>
  );
}

export function Spinner({ label }: { label: string }) {
  const palette = useBoardPalette();
  return (
    <span
      role="progressbar"
      aria-label={label}
      style={{
        display: 'inline-block',
        width: 22,
        height: 22,
        boxSizing: 'border-box',
        borderRadius: '50%',
        border: '2px solid transparent',
        borderTopColor: palette.line,
        animation: 'brenquist-spin 750ms linear infinite',
      }}
    >
      <style>{'@keyframes brenquist-spin { to { transform: rotate(360deg); } }'}</style>
    </span>
  );
}

export function Switch({
  checked,
  onChange,
  label,
  offColor,
  testId,
}: {
  checked: boolean;
  onChange: (on: boolean) => void;
  label: string;
  offColor: string;
  testId?: string;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      data-testid={testId}
      onClick={() => onChange(!checked)}
      style={{
        flex: '0 0 auto',
        width: 46,
        height: 28,
        borderRadius: 14,
        border: 'none',
        padding: 2,
        cursor: 'pointer',
        background: checked ? '#d49a38' : offColor,
        display: 'flex',
        justifyContent: checked ? 'flex-end' : 'flex-start',
      }}
    >
      <span style={{ width: 24, height: 24, borderRadius: 12, background: '#fff', boxShadow: '0 1px 2px rgba(0,0,0,0.3)' }} />
    </button>
  );
}
