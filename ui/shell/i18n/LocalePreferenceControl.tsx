// The language control of the settings screen: one segment per interface language.

import { useTranslation } from 'react-i18next';
import { trackPreferenceChange } from '../remote/analytics';
import { SegmentedControl, ms } from '../theme';
import { LOCALE_CODES, type LocaleCode } from './locales';
import { resolveLocale, useLocaleStore } from './localeStore';

/**
 * Four segments in a fixed order. The selected one is the stored choice, or, while the choice is
 * "system", the language that "system" resolves to. There is no "system" segment: once a language
 * has been picked here the automatic setting is not offered again.
 */
export function LocalePreferenceControl({ embedded = false }: { embedded?: boolean }) {
  const { t } = useTranslation();
  const preference = useLocaleStore((s) => s.preference);
  const setPreference = useLocaleStore((s) => s.setPreference);
  const selectedCode = resolveLocale(preference);

  const choose = (code: LocaleCode) => {
    if (code !== preference) trackPreferenceChange('locale', code);
    setPreference(code);
  };

  return (
    <SegmentedControl
      ariaLabel={t('explore.language')}
      segments={LOCALE_CODES.map((code) => ({
        value: code,
        label: t(`locale.${code}`),
        attributes: { lang: code, 'data-locale': code },
      }))}
      selected={selectedCode}
      onChoose={choose}
      fontSize={ms(11)}
      embedded={embedded}
      wrap
    />
  );
}
