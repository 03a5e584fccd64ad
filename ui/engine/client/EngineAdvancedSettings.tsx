// The advanced engine settings: a card that opens to five stepper rows. It stores nothing; every change
// hands the whole settings value to `onChange`.

import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '../../shell/icons/Icon';
import { useTheme } from '../../shell/theme/themeStore';
import { ThemedText } from '../../shell/theme/ThemedText';
import { Spacing } from '../../shell/theme/tokens';
import { DEFAULT_ENGINE_SETTINGS, type EngineSettings } from './engineSettings';
import { anySettingSet, optionIndex, settingsRows, stepSetting, type Translate } from './advancedSettingsRows';
import { pikafishHostInfo } from './uciOptions';

export interface EngineAdvancedSettingsProps {
  value: EngineSettings;
  onChange: (value: EngineSettings) => void;
}

export function EngineAdvancedSettings({ value, onChange }: EngineAdvancedSettingsProps) {
  const { t } = useTranslation();
  const tr = t as Translate;
  const theme = useTheme();
  const [open, setOpen] = useState(() => anySettingSet(value));
  const windows = typeof navigator !== 'undefined' && /windows/i.test(navigator.userAgent);
  const rows = useMemo(() => settingsRows(pikafishHostInfo(), windows), [windows]);

  const stepButton = (label: string, disabled: boolean, onPress: () => void, text: string, testId: string) => (
    <button
      type="button"
      aria-label={label}
      disabled={disabled}
      onClick={onPress}
      data-testid={testId}
      style={{
        width: 32,
        height: 32,
        borderRadius: 16,
        border: `1px solid ${theme.backgroundSelected}`,
        background: theme.background,
        color: theme.text,
        opacity: disabled ? 0.35 : 1,
        cursor: disabled ? 'default' : 'pointer',
        fontSize: 18,
        fontWeight: 700,
        lineHeight: '18px',
      }}
    >
      {text}
    </button>
  );

  return (
    <div
      data-testid="engine-advanced"
      style={{ borderRadius: 12, border: `1px solid ${theme.backgroundSelected}`, background: theme.backgroundElement }}
    >
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        data-testid="engine-advanced-toggle"
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: Spacing.two,
          width: '100%',
          padding: Spacing.three,
          background: 'none',
          border: 'none',
          cursor: 'pointer',
          textAlign: 'left',
          color: theme.text,
        }}
      >
        <Icon name="hardware-chip-outline" size={22} color={theme.text} />
        <span style={{ flex: 1 }}>
          <ThemedText type="smallBold">{t('play.engineAdvanced')}</ThemedText>
          <ThemedText type="small" themeColor="textSecondary">
            {t('play.engineAdvancedHint')}
          </ThemedText>
        </span>
        <Icon name={open ? 'chevron-up' : 'chevron-down'} size={20} color={theme.textSecondary} />
      </button>
      {open && (
        <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two, padding: `0 ${Spacing.three}px ${Spacing.three}px` }}>
          {rows.map((row) => {
            const label = t(row.labelKey);
            const index = optionIndex(row, value[row.field]);
            const shown = row.show(row.options[index], tr);
            return (
              <div key={row.field} data-setting={row.field} style={{ display: 'flex', alignItems: 'center', gap: Spacing.two }}>
                <span style={{ flex: 1, minWidth: 0 }}>
                  <ThemedText type="smallBold">{label}</ThemedText>
                  <ThemedText type="small" themeColor="textSecondary">
                    {t(row.hintKey)}
                  </ThemedText>
                </span>
                {stepButton(t('play.engineDecrease', { name: label }), index === 0, () => onChange(stepSetting(value, row, -1)), '−', `${row.field}-decrease`)}
                <span
                  aria-label={`${label}: ${shown}`}
                  data-testid={`${row.field}-value`}
                  style={{ minWidth: 88, textAlign: 'center', color: theme.text, fontWeight: 600, fontSize: 14 }}
                >
                  {shown}
                </span>
                {stepButton(
                  t('play.engineIncrease', { name: label }),
                  index === row.options.length - 1,
                  () => onChange(stepSetting(value, row, 1)),
                  '+',
                  `${row.field}-increase`,
                )}
              </div>
            );
          })}
          {anySettingSet(value) && (
            <button
              type="button"
              onClick={() => onChange({ ...DEFAULT_ENGINE_SETTINGS })}
              data-testid="engine-reset"
              style={{
                alignSelf: 'flex-start',
                display: 'flex',
                alignItems: 'center',
                gap: Spacing.one,
                padding: `${Spacing.one}px ${Spacing.two}px`,
                borderRadius: 8,
                border: `1px solid ${theme.backgroundSelected}`,
                background: theme.background,
                color: theme.text,
                cursor: 'pointer',
              }}
            >
              <Icon name="refresh" size={16} color={theme.text} />
              {t('play.engineReset')}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
