// The sound and haptics switches of the settings screen.

import { useTranslation } from 'react-i18next';
import { trackPreferenceChange } from '../../shell/remote/analytics';
import { GOLD_ACCENT, Spacing, ms, useTheme } from '../../shell/theme';
import { useFeedbackPreferenceStore } from '../../shell/preferences/feedbackPreference';

function SwitchRow({
  title,
  subtitle,
  checked,
  onToggle,
}: {
  title: string;
  subtitle: string;
  checked: boolean;
  onToggle: (next: boolean) => void;
}) {
  const theme = useTheme();
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={`${title}. ${subtitle}`}
      onClick={() => onToggle(!checked)}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: Spacing.three,
        width: '100%',
        padding: `${Spacing.two}px 0`,
        border: 'none',
        background: 'transparent',
        cursor: 'pointer',
        textAlign: 'left',
        color: theme.text,
        font: 'inherit',
      }}
    >
      <span style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', gap: 2 }}>
        <span style={{ fontSize: ms(16), fontWeight: 600 }}>{title}</span>
        <span style={{ fontSize: ms(13), color: theme.textSecondary }}>{subtitle}</span>
      </span>
      <span
        aria-hidden="true"
        style={{
          flex: '0 0 auto',
          width: 44,
          height: 26,
          borderRadius: 13,
          padding: 3,
          boxSizing: 'border-box',
          backgroundColor: checked ? GOLD_ACCENT : theme.backgroundSelected,
          display: 'flex',
          justifyContent: checked ? 'flex-end' : 'flex-start',
          transition: 'background-color 120ms',
        }}
      >
        <span style={{ width: 20, height: 20, borderRadius: 10, backgroundColor: theme.background }} />
      </span>
    </button>
  );
}

/** Move sounds and haptics; each change is logged, then stored. */
export function FeedbackPreferencePanel() {
  const { t } = useTranslation();
  const theme = useTheme();
  const soundEnabled = useFeedbackPreferenceStore((s) => s.soundEnabled);
  const hapticsEnabled = useFeedbackPreferenceStore((s) => s.hapticsEnabled);
  const setSoundEnabled = useFeedbackPreferenceStore((s) => s.setSoundEnabled);
  const setHapticsEnabled = useFeedbackPreferenceStore((s) => s.setHapticsEnabled);
  return (
    <div style={{ display: 'flex', flexDirection: 'column' }}>
      <SwitchRow
        title={t('explore.sound')}
        subtitle={t('explore.soundHint')}
        checked={soundEnabled}
        onToggle={(next) => {
          trackPreferenceChange('sound', next ? 'on' : 'off');
          setSoundEnabled(next);
        }}
      />
      <div style={{ height: 1, backgroundColor: theme.backgroundSelected }} />
      <SwitchRow
        title={t('explore.haptics')}
        subtitle={t('explore.hapticsHint')}
        checked={hapticsEnabled}
        onToggle={(next) => {
          trackPreferenceChange('haptics', next ? 'on' : 'off');
          setHapticsEnabled(next);
        }}
      />
    </div>
  );
}
