// The start of a page that shows a screen on its own for browser checks: once the stored preferences are
// read back as at start-up, the language and theme named in the query ("lang", "theme") override them,
// `then` runs (rendering, other query values), and the page says it is ready (body[data-ready="true"]).

import { isLocaleCode, useLocaleStore } from '../i18n';
import { rehydratePreferences } from '../persistence';
import { useThemeStore } from '../theme/themeStore';

export function startPreviewPage(params: URLSearchParams, then?: () => void): void {
  void rehydratePreferences().then(() => {
    const lang = params.get('lang');
    if (isLocaleCode(lang)) useLocaleStore.getState().setPreference(lang);
    const theme = params.get('theme');
    if (theme === 'light' || theme === 'dark') useThemeStore.getState().setPreference(theme);
    then?.();
    document.body.dataset.ready = 'true';
  });
}
