// Under the board while the coach checks the user's move, and after a weak one: how much it lost, the
// better move, and undo / show better / continue.

import { useTranslation } from 'react-i18next';
import { useTheme } from '../../../shell/theme/themeStore';
import { ThemedText } from '../../../shell/theme/ThemedText';
import { PLAY_ACCENT, Spacing } from '../../../shell/theme/tokens';
import { useThemeMode } from '../../../shell/theme/themeStore';
import { QUALITY_COLOR } from '../../quality/quality';
import type { CoachFeedback } from '../controller';

export interface CoachBannerProps {
  evaluating: boolean;
  feedback: CoachFeedback | null;
  betterLabel: string;
  onUndo: () => void;
  onShowBetter: () => void;
  onContinue: () => void;
}

export function CoachBanner({ evaluating, feedback, betterLabel, onUndo, onShowBetter, onContinue }: CoachBannerProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  const box = {
    display: 'flex',
    flexDirection: 'column' as const,
    gap: Spacing.two,
    padding: Spacing.three,
    borderRadius: 12,
    background: theme.backgroundElement,
    border: `1px solid ${theme.backgroundSelected}`,
  };
  if (!feedback) {
    if (!evaluating) return null;
    return (
      <div data-testid="coach-banner" role="status" style={box}>
        <ThemedText type="small">{t('play.coachEvaluating')}</ThemedText>
      </div>
    );
  }
  const color = QUALITY_COLOR[feedback.quality];
  const button = (label: string, onPress: () => void, primary: boolean, testId: string) => (
    <button
      type="button"
      onClick={onPress}
      data-testid={testId}
      style={{
        flex: 1,
        minHeight: 36,
        borderRadius: 10,
        cursor: 'pointer',
        fontWeight: 600,
        border: primary ? 'none' : `1px solid ${theme.backgroundSelected}`,
        background: primary ? accent.primary : theme.background,
        color: primary ? accent.primaryFg : theme.text,
      }}
    >
      {label}
    </button>
  );
  return (
    <div data-testid="coach-banner" role="alert" style={box}>
      <div style={{ display: 'flex', alignItems: 'center', gap: Spacing.two }}>
        <span style={{ width: 10, height: 10, borderRadius: 5, background: color, flex: 'none' }} />
        <ThemedText type="smallBold" style={{ color }}>
          {t(`gameReview.quality.${feedback.quality}`)} · -{(feedback.cpLoss / 100).toFixed(1)}
        </ThemedText>
      </div>
      <ThemedText type="small">{t('play.coachBetter', { move: betterLabel })}</ThemedText>
      <div style={{ display: 'flex', gap: Spacing.two }}>
        {button(t('play.undo'), onUndo, false, 'coach-undo')}
        {button(t('play.coachShowBetter'), onShowBetter, true, 'coach-show-better')}
        {button(t('play.coachContinue'), onContinue, false, 'coach-continue')}
      </div>
    </div>
  );
}
