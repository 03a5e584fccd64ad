// A page that shows the About screen on its own, for browser checks and screenshots.
// Query parameters: lang (a locale code to start in), theme, messenger (a support link to show).

import '../../../shell/theme/page.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { useAccessConfigStore } from '../../../shell/remote/accessConfig';
import { startPreviewPage } from '../../../shell/testing/previewPage';
import { AboutScreen } from '../AboutScreen';

declare global {
  interface Window {
    __aboutPreview?: { loadedAt: number };
  }
}

const params = new URLSearchParams(window.location.search);
window.__aboutPreview = { loadedAt: Date.now() };

// the stores are read back as at start-up; the query parameters then override them
startPreviewPage(params, () => {
  const messenger = params.get('messenger');
  if (messenger) useAccessConfigStore.getState().setMessengerUrl(messenger);
});

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AboutScreen />
  </StrictMode>,
);
