// A square wooden tool button: 44 × 44, radius 12, a 20-pixel icon. Active it takes the dark frame
// colour with a light border 1.5 wide; otherwise a hairline border. Dimmed to 0.65 while pressed.

import { Icon, type IconName } from '../icons/Icon';
import { useBoardPalette } from '../theme/themeStore';
import { woodControlChrome } from '../theme/tokens';
import { usePressed } from '../theme/usePressed';

export interface ToolButtonProps {
  icon: IconName;
  label: string;
  onPress: () => void;
  active?: boolean;
  disabled?: boolean;
  testId?: string;
}

function hairline(): number {
  const ratio = typeof window === 'undefined' ? 1 : window.devicePixelRatio || 1;
  return 1 / ratio;
}

export function ToolButton({ icon, label, onPress, active = false, disabled = false, testId }: ToolButtonProps) {
  const palette = useBoardPalette();
  const chrome = woodControlChrome(palette, active);
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      aria-label={label}
      aria-pressed={active}
      title={label}
      data-testid={testId}
      disabled={disabled}
      onClick={onPress}
      {...pressHandlers}
      style={{
        boxSizing: 'border-box',
        width: 44,
        height: 44,
        padding: 0,
        borderRadius: 12,
        borderStyle: 'solid',
        borderWidth: active ? 1.5 : hairline(),
        borderColor: chrome.borderColor,
        backgroundColor: chrome.backgroundColor,
        color: chrome.color,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        cursor: disabled ? 'default' : 'pointer',
        opacity: pressed && !disabled ? 0.65 : 1,
      }}
    >
      <Icon name={icon} size={20} />
    </button>
  );
}
