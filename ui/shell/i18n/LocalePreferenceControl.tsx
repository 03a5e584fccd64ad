// The language control of the settings screen: one segment per interface language.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { trackPreferenceChange } from '../remote/analytics';
import { Spacing, ms, useTheme } from '../theme';
import { LOCALE_CODES, type LocaleCode } from './locales';
import { resolveLocale, useLocaleStore } from './localeStore';

/**
 * Four segments in a fixed order. The selected one is the stored choice, or, while the choice is
 * "system", the language that "system" resolves to. There is no "system" segment: once a language
 * has been picked here the automatic setting is not offered again.
 */
export function LocalePreferenceControl({ embedded = false }: { embedded?: boolean }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const preference = useLocaleStore((s) => s.preference);
  const setPreference = useLocaleStore((s) => s.setPreference);
  const [pressed, setPressed] = useState<LocaleCode | null>(null);
  const selectedCode = resolveLocale(preference);

  const choose = (code: LocaleCode) => {
    if (code !== preference) trackPreferenceChange('locale', code);
    setPreference(code);
  };

  return (
    <div
      role="tablist"
      aria-label={t('explore.language')}
      style={{
        display: 'flex',
        flexDirection: 'row',
        flexWrap: embedded ? 'wrap' : 'nowrap',
        borderRadius: Spacing.three,
        padding: Spacing.half,
        gap: Spacing.half,
        marginTop: embedded ? 0 : Spacing.two,
        backgroundColor: theme.backgroundSelected,
      }}
    >
      {LOCALE_CODES.map((code) => {
        const selected = code === selectedCode;
        return (
          <button
            key={code}
            type="button"
            role="tab"
            aria-selected={selected}
            lang={code}
            data-locale={code}
            onClick={() => choose(code)}
            onPointerDown={() => setPressed(code)}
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
              opacity: !selected && pressed === code ? 0.7 : 1,
              fontSize: ms(11),
              fontWeight: 600,
              textAlign: 'center',
              whiteSpace: 'nowrap',
            }}
          >
            {t(`locale.${code}`)}
          </button>
        );
      })}
    </div>
  );
}
