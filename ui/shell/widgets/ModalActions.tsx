// The action row of a dialog: Cancel in the theme's element colour and the primary button, 1.2 times
// as wide, in the play accent (red for a destructive action); both 46 high with radius 12. A disabled
// primary is drawn at 40% opacity and takes no click.

import { useTranslation } from 'react-i18next';
import { ms } from '../theme/scaling';
import { useTheme, useThemeMode } from '../theme/themeStore';
import { DESTRUCTIVE_ACCENT, Fonts, PLAY_ACCENT, Spacing } from '../theme/tokens';
import { usePressed } from '../theme/usePressed';

export interface ModalActionsProps {
  onCancel: () => void;
  /** Defaults to the shared Cancel text. */
  cancelLabel?: string;
  primaryLabel: string;
  onPrimary: () => void;
  primaryDisabled?: boolean;
  /** The primary action deletes something. */
  destructive?: boolean;
}

export function ModalActions({ onCancel, cancelLabel, primaryLabel, onPrimary, primaryDisabled = false, destructive = false }: ModalActionsProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const play = PLAY_ACCENT[useThemeMode()];
  const accent = destructive ? DESTRUCTIVE_ACCENT : play;
  const cancel = usePressed();
  const primary = usePressed();
  const button = {
    height: 46,
    borderRadius: 12,
    border: 'none',
    fontFamily: Fonts.rounded,
    fontSize: ms(15),
    fontWeight: 600,
    padding: `0 ${Spacing.two}px`,
  } as const;
  return (
    <div style={{ display: 'flex', gap: Spacing.two }}>
      <button
        type="button"
        data-testid="modal-cancel"
        onClick={onCancel}
        {...cancel.pressHandlers}
        style={{ ...button, flex: '1 1 0', cursor: 'pointer', backgroundColor: theme.backgroundElement, color: theme.text, opacity: cancel.pressed ? 0.7 : 1 }}
      >
        {cancelLabel ?? t('boardSetup.saveCancel')}
      </button>
      <button
        type="button"
        data-testid="modal-primary"
        data-destructive={destructive || undefined}
        disabled={primaryDisabled}
        onClick={onPrimary}
        {...primary.pressHandlers}
        style={{
          ...button,
          flex: '1.2 1 0',
          cursor: primaryDisabled ? 'default' : 'pointer',
          backgroundColor: primary.pressed && !primaryDisabled ? accent.primaryPressed : accent.primary,
          color: accent.primaryFg,
          opacity: primaryDisabled ? 0.4 : 1,
        }}
      >
        {primaryLabel}
      </button>
    </div>
  );
}

/** The title of a dialog: rounded font, 18 pixels, bold. */
export function ModalTitle({ children }: { children: string }) {
  const theme = useTheme();
  return (
    <h2 style={{ margin: 0, fontFamily: Fonts.rounded, fontSize: 18, fontWeight: 700, color: theme.text }}>{children}</h2>
  );
}
