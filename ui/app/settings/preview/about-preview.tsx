// A page that shows the About screen on its own, for browser checks and screenshots.
// Query parameters: lang (a locale code to start in), messenger (a support link to show).

import '../../../shell/theme/page.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { isLocaleCode, useLocaleStore } from '../../../shell/i18n';
import { rehydratePreferences } from '../../../shell/persistence';
import { useAccessConfigStore } from '../../../shell/remote/accessConfig';
import { AboutScreen } from '../AboutScreen';

declare global {
  interface Window {
    __aboutPreview?: { loadedAt: number };
  }
}

const params = new URLSearchParams(window.location.search);
window.__aboutPreview = { loadedAt: Date.now() };

// the stores are read back as at start-up; the query parameters then override them
void rehydratePreferences().then(() => {
  const lang = params.get('lang');
  if (isLocaleCode(lang)) useLocaleStore.getState().setPreference(lang);
  const messenger = params.get('messenger');
  if (messenger) useAccessConfigStore.getState().setMessengerUrl(messenger);
  document.body.dataset.ready = 'true';
});

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AboutScreen />
  </StrictMode>,
);
