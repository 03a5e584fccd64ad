// First run: choose the interface language. Selecting previews the language at once; "Continue"
// stores it.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { trackPreferenceChange } from '../../shell/remote/analytics';
import { ms } from '../../shell/theme/scaling';
import { useTheme } from '../../shell/theme/themeStore';
import { GoldButton } from '../../shell/theme/GoldButton';
import { Fonts, GOLD_ACCENT, Spacing } from '../../shell/theme/tokens';
import { resolveLocale, useLocaleStore, type LocaleCode } from './localeBinding';

export const LANGUAGE_OPTIONS: readonly { code: LocaleCode; label: string; hint: string }[] = [
  { code: 'vi', label: 'Tiếng Việt', hint: 'Vietnamese' },
  { code: 'en', label: 'English', hint: 'English' },
  { code: 'zh', label: '简体中文', hint: 'Simplified Chinese' },
  { code: 'zh-Hant', label: '繁體中文（台灣）', hint: 'Traditional Chinese (Taiwan)' },
];

export function LanguageOnboardingScreen() {
  const { t, i18n } = useTranslation();
  const theme = useTheme();
  const completeLocaleOnboarding = useLocaleStore((s) => s.completeLocaleOnboarding);
  const [choice, setChoice] = useState<LocaleCode>(() => resolveLocale('system'));

  const select = (code: LocaleCode) => {
    setChoice(code);
    void i18n.changeLanguage?.(code);
  };

  const finish = () => {
    trackPreferenceChange('locale', choice);
    completeLocaleOnboarding(choice);
  };

  return (
    <div data-testid="language-onboarding" style={{ flex: '1 1 auto', display: 'flex', alignItems: 'center', justifyContent: 'center', overflow: 'auto' }}>
      <div style={{ width: '100%', maxWidth: 420, padding: Spacing.four, display: 'flex', flexDirection: 'column', gap: Spacing.five }}>
        <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
          <span style={{ textTransform: 'uppercase', fontSize: ms(12), fontWeight: 700, letterSpacing: 1.4, color: theme.textSecondary }}>
            {t('library.appTitle')}
          </span>
          <h1 style={{ margin: 0, fontFamily: Fonts.serif, fontSize: ms(32), lineHeight: `${ms(38)}px`, fontWeight: 700, color: theme.text }}>
            {t('languageOnboarding.title')}
          </h1>
          <p style={{ margin: 0, color: theme.textSecondary, fontSize: ms(16) }}>{t('languageOnboarding.subtitle')}</p>
        </div>
        <div role="radiogroup" style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
          {LANGUAGE_OPTIONS.map((option) => {
            const selected = option.code === choice;
            return (
              <button
                key={option.code}
                type="button"
                role="radio"
                aria-checked={selected}
                aria-label={option.label}
                data-testid={`language-${option.code}`}
                onClick={() => select(option.code)}
                style={{
                  minHeight: 64,
                  borderRadius: 14,
                  border: `2px solid ${selected ? GOLD_ACCENT : theme.backgroundSelected}`,
                  backgroundColor: theme.backgroundElement,
                  display: 'flex',
                  alignItems: 'center',
                  gap: Spacing.three,
                  padding: `${Spacing.two}px ${Spacing.three}px`,
                  cursor: 'pointer',
                  textAlign: 'left',
                }}
              >
                <span
                  style={{
                    width: 22,
                    height: 22,
                    borderRadius: 11,
                    border: `2px solid ${selected ? GOLD_ACCENT : theme.backgroundSelected}`,
                    display: 'inline-flex',
                    alignItems: 'center',
                    justifyContent: 'center',
                    flex: '0 0 auto',
                  }}
                >
                  {selected ? <span style={{ width: 12, height: 12, borderRadius: 6, backgroundColor: GOLD_ACCENT }} /> : null}
                </span>
                <span style={{ display: 'flex', flexDirection: 'column' }}>
                  <span style={{ fontSize: ms(17), fontWeight: 600, color: theme.text }}>{option.label}</span>
                  {option.hint !== option.label ? <span style={{ fontSize: ms(13), color: theme.textSecondary }}>{option.hint}</span> : null}
                </span>
              </button>
            );
          })}
        </div>
        <GoldButton testId="language-continue" onClick={finish} style={{ minHeight: 52 }}>
          {t('languageOnboarding.continue')}
        </GoldButton>
      </div>
    </div>
  );
}
