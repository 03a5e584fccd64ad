// The notation in the interface locale, for move lists. The interface language is followed through
// i18next, which the locale store switches to the resolved locale; before the string tables are set up the
// notation stays Vietnamese.

import i18next from 'i18next';
import { useCallback, useSyncExternalStore } from 'react';
import { type NotationLocale, formatNotationForLocale, notationLocaleOf } from './rules/notationDisplay';

function subscribe(onChange: () => void): () => void {
  i18next.on('languageChanged', onChange);
  i18next.on('initialized', onChange);
  return () => {
    i18next.off('languageChanged', onChange);
    i18next.off('initialized', onChange);
  };
}

function currentLocale(): NotationLocale {
  return notationLocaleOf(i18next.resolvedLanguage ?? i18next.language);
}

export function useLocalizedNotation(): { locale: NotationLocale; format: (text: string) => string } {
  const locale = useSyncExternalStore(subscribe, currentLocale, currentLocale);
  const format = useCallback((text: string) => formatNotationForLocale(text, locale), [locale]);
  return { locale, format };
}
