// The row of game buttons under the board: hint, undo, flip, mirror, and the computer's sides.

import type { ReactNode } from 'react';
import { useBoardPalette } from '../../../board/usePalette';
import { Icon } from '../../../shell/icons/Icon';
import { Spacing } from '../../../shell/theme/tokens';

export interface ControlButton {
  icon: string;
  label: string;
  onPress: () => void;
  disabled?: boolean;
  active?: boolean;
  testId: string;
}

export function PlayControls({ buttons, children }: { buttons: readonly ControlButton[]; children?: ReactNode }) {
  const palette = useBoardPalette();
  return (
    <div role="toolbar" style={{ display: 'flex', justifyContent: 'center', alignItems: 'center', gap: Spacing.two, flexWrap: 'wrap' }}>
      {buttons.map((b) => (
        <button
          key={b.testId}
          type="button"
          aria-label={b.label}
          title={b.label}
          disabled={b.disabled}
          onClick={b.onPress}
          data-testid={b.testId}
          style={{
            width: 48,
            height: 48,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            borderRadius: 12,
            cursor: b.disabled ? 'default' : 'pointer',
            background: b.active ? palette.frameDark : palette.frame,
            border: `1px solid ${b.active ? palette.woodLight : palette.frameDark}`,
            opacity: b.disabled ? 0.4 : 1,
          }}
        >
          <Icon name={b.icon} size={24} color={palette.pieceFace} />
        </button>
      ))}
      {children}
    </div>
  );
}
