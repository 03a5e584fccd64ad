import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { trackPreferenceChange } from '../remote/analytics';
import { ms } from './scaling';
import { THEME_PREFERENCES, useThemePreference, type ThemePreference } from './themeStore';
import { Spacing } from './tokens';
import { useTheme } from './themeStore';

/** The light / dark / system control of the settings screen. */
export function ThemePreferenceControl({ embedded = false }: { embedded?: boolean }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { preference, setPreference } = useThemePreference();
  const [pressed, setPressed] = useState<ThemePreference | null>(null);

  const choose = (value: ThemePreference) => {
    if (value !== preference) trackPreferenceChange('theme', value);
    setPreference(value);
  };

  return (
    <div
      role="tablist"
      style={{
        display: 'flex',
        flexDirection: 'row',
        borderRadius: Spacing.three,
        padding: Spacing.half,
        gap: Spacing.half,
        marginTop: embedded ? 0 : Spacing.two,
        backgroundColor: theme.backgroundSelected,
      }}
    >
      {THEME_PREFERENCES.map((value) => {
        const selected = value === preference;
        return (
          <button
            key={value}
            type="button"
            role="tab"
            aria-selected={selected}
            id={`aso.theme.${value}`}
            data-testid={`aso.theme.${value}`}
            onClick={() => choose(value)}
            onPointerDown={() => setPressed(value)}
            onPointerUp={() => setPressed(null)}
            onPointerLeave={() => setPressed(null)}
            style={{
              flex: '1 1 0',
              minHeight: 36,
              border: 'none',
              cursor: 'pointer',
              borderRadius: Spacing.two + Spacing.half,
              padding: `${Spacing.one}px ${Spacing.two}px`,
              backgroundColor: selected ? theme.background : 'transparent',
              color: selected ? theme.text : theme.textSecondary,
              opacity: !selected && pressed === value ? 0.7 : 1,
              fontSize: ms(12),
              fontWeight: 600,
              textAlign: 'center',
            }}
          >
            {t(`theme.${value}`)}
          </button>
        );
      })}
    </div>
  );
}
