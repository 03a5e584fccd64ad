// A side's choice button: that side's king, pressed in (the side's colour around it) while the side is on.
// The solve trainer and the play screen choose the sides with it.

import type { Side } from '../rules/model';
import { PieceGlyph } from '../skins/PieceGlyph';
import { useBoardPalette } from '../usePalette';

export interface SideKingButtonProps {
  side: Side;
  on: boolean;
  label: string;
  /** Also shown as the button's tooltip. */
  title?: string;
  disabled?: boolean;
  testId: string;
  onToggle: (side: Side) => void;
}

export function SideKingButton({ side, on, label, title, disabled, testId, onToggle }: SideKingButtonProps) {
  const palette = useBoardPalette();
  return (
    <button
      type="button"
      aria-label={label}
      title={title}
      aria-pressed={on}
      disabled={disabled}
      data-testid={testId}
      onClick={() => onToggle(side)}
      style={{
        width: 48,
        height: 48,
        padding: 0,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        borderRadius: 12,
        cursor: 'pointer',
        background: on ? palette.pieceFace : palette.frame,
        border: on ? `2px solid ${side === 'red' ? palette.red : palette.black}` : `1px solid ${palette.frameDark}`,
        opacity: on ? 1 : 0.75,
      }}
    >
      <PieceGlyph type="Tg" side={side} size={36} />
    </button>
  );
}
