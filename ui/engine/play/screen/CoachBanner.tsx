// The banners under the play board: the coach's, while it checks the user's move and after a weak one
// (how much it lost, the better move, and undo / show better / continue), and the one that says the game
// cannot go on from the engine's answer, with undo and a new game.

import { useTranslation } from 'react-i18next';
import { useTheme } from '../../../shell/theme/themeStore';
import { ThemedText } from '../../../shell/theme/ThemedText';
import { PLAY_ACCENT, Spacing } from '../../../shell/theme/tokens';
import { useThemeMode } from '../../../shell/theme/themeStore';
import { Icon } from '../../../shell/icons/Icon';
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

/** The card the play screen's banners under the board are drawn in. */
export function useBannerBox() {
  const theme = useTheme();
  return {
    display: 'flex',
    flexDirection: 'column' as const,
    gap: Spacing.two,
    padding: Spacing.three,
    borderRadius: 12,
    background: theme.backgroundElement,
    border: `1px solid ${theme.backgroundSelected}`,
  };
}

/** One of a banner's buttons, side by side with the others; the primary one in the play accent. */
export function BannerButton({ label, onPress, primary = false, testId }: { label: string; onPress: () => void; primary?: boolean; testId: string }) {
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  return (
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
}

export function CoachBanner({ evaluating, feedback, betterLabel, onUndo, onShowBetter, onContinue }: CoachBannerProps) {
  const { t } = useTranslation();
  const box = useBannerBox();
  if (!feedback) {
    if (!evaluating) return null;
    return (
      <div data-testid="coach-banner" role="status" style={box}>
        <ThemedText type="small">{t('play.coachEvaluating')}</ThemedText>
      </div>
    );
  }
  const color = QUALITY_COLOR[feedback.quality];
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
        <BannerButton label={t('play.undo')} onPress={onUndo} testId="coach-undo" />
        <BannerButton label={t('play.coachShowBetter')} onPress={onShowBetter} primary testId="coach-show-better" />
        <BannerButton label={t('play.coachContinue')} onPress={onContinue} testId="coach-continue" />
      </div>
    </div>
  );
}

export interface EngineHaltBannerProps {
  /** What went wrong, translated. */
  message: string;
  /** Undo is offered while there is a move to take back. */
  canUndo: boolean;
  onUndo: () => void;
  onNewGame: () => void;
}

/** Under the board when the game waits on an engine answer it cannot go on from: why, and the way on. */
export function EngineHaltBanner({ message, canUndo, onUndo, onNewGame }: EngineHaltBannerProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  return (
    <div data-testid="play-engine-halt" role="alert" style={useBannerBox()}>
      <div style={{ display: 'flex', alignItems: 'center', gap: Spacing.two }}>
        <Icon name="warning-outline" size={18} color={theme.text} />
        <ThemedText type="small">{message}</ThemedText>
      </div>
      <div style={{ display: 'flex', gap: Spacing.two }}>
        {canUndo && <BannerButton label={t('play.undo')} onPress={onUndo} testId="play-halt-undo" />}
        <BannerButton label={t('play.newGame')} onPress={onNewGame} primary testId="play-halt-new-game" />
      </div>
    </div>
  );
}
