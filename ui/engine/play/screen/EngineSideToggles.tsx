// Two buttons, Red then Black, each with that side's king: pressed in when the computer plays the side.

import { useTranslation } from 'react-i18next';
import { SideKingButton } from '../../../board/view/SideKingButton';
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
  const theme = useTheme();
  const button = (side: Side) => {
    const aria = side === 'red' ? (redLabel ?? t('play.engineSideRed')) : (blackLabel ?? t('play.engineSideBlack'));
    const on = side === 'red' ? engineSides.red : engineSides.black;
    return <SideKingButton key={side} side={side} on={on} label={aria} disabled={disabled} testId={`engine-side-${side}`} onToggle={onToggle} />;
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
