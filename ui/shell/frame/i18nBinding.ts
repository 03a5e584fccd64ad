// Starts the i18n instance that screens translate through. Temporary minimal set-up until the i18n
// module with the string tables provides its own; keys show as they are until then.

import i18n from 'i18next';
import { initReactI18next } from 'react-i18next';
import { detectSystemLocale } from './localeBinding';

export function startI18n(): typeof i18n {
  if (!i18n.isInitialized) {
    void i18n.use(initReactI18next).init({
      lng: detectSystemLocale(),
      fallbackLng: 'vi',
      supportedLngs: ['vi', 'en', 'zh', 'zh-Hant'],
      nonExplicitSupportedLngs: true,
      resources: {},
      interpolation: { escapeValue: false },
      initAsync: false,
    });
  }
  return i18n;
}
