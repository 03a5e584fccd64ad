import { useTranslation } from 'react-i18next';
import { trackPreferenceChange } from '../remote/analytics';
import { ms } from './scaling';
import { SegmentedControl } from './SegmentedControl';
import { THEME_PREFERENCES, useThemePreference, type ThemePreference } from './themeStore';

/** The light / dark / system control of the settings screen. */
export function ThemePreferenceControl({ embedded = false }: { embedded?: boolean }) {
  const { t } = useTranslation();
  const { preference, setPreference } = useThemePreference();

  const choose = (value: ThemePreference) => {
    if (value !== preference) trackPreferenceChange('theme', value);
    setPreference(value);
  };

  return (
    <SegmentedControl
      segments={THEME_PREFERENCES.map((value) => ({
        value,
        label: t(`theme.${value}`),
        attributes: { id: `aso.theme.${value}`, 'data-testid': `aso.theme.${value}` },
      }))}
      selected={preference}
      onChoose={choose}
      fontSize={ms(12)}
      embedded={embedded}
    />
  );
}
