// Two buttons, Red then Black, each with that side's king: pressed in when the computer plays the side.

import { useTranslation } from 'react-i18next';
import { useBoardPalette } from '../../../board/usePalette';
import { PieceGlyph } from '../../../board/skins/PieceGlyph';
import type { Side } from '../../../board/rules/model';
import { useTheme } from '../../../shell/theme/themeStore';
import { ThemedText } from '../../../shell/theme/ThemedText';
import { Spacing } from '../../../shell/theme/tokens';
import type { EngineSides } from '../sides';

export interface EngineSideTogglesProps {
  engineSides: EngineSides;
  onToggle: (side: Side) => void;
  label?: string;
  redLabel?: string;
  blackLabel?: string;
  disabled?: boolean;
}

export function EngineSideToggles({ engineSides, onToggle, label, redLabel, blackLabel, disabled }: EngineSideTogglesProps) {
  const { t } = useTranslation();
  const palette = useBoardPalette();
  const theme = useTheme();
  const button = (side: Side) => {
    const on = side === 'red' ? engineSides.red : engineSides.black;
    const color = side === 'red' ? palette.red : palette.black;
    const aria = side === 'red' ? (redLabel ?? t('play.engineSideRed')) : (blackLabel ?? t('play.engineSideBlack'));
    return (
      <button
        key={side}
        type="button"
        aria-label={aria}
        aria-pressed={on}
        disabled={disabled}
        data-testid={`engine-side-${side}`}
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
          border: on ? `2px solid ${color}` : `1px solid ${palette.frameDark}`,
          opacity: on ? 1 : 0.75,
        }}
      >
        <PieceGlyph type="Tg" side={side} size={36} />
      </button>
    );
  };
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.one }}>
      {label && (
        <ThemedText type="smallBold" style={{ textTransform: 'uppercase', letterSpacing: 0.5, color: theme.textSecondary }}>
          {label}
        </ThemedText>
      )}
      <div style={{ display: 'flex', gap: Spacing.two }}>{(['red', 'black'] as const).map(button)}</div>
    </div>
  );
}
