import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router';
import { preloadFirstScreen, RootLayout, startPreferenceReadBack } from './frame/RootLayout';
import { startI18n } from './frame/i18nBinding';
import './stores';

startI18n();
void startPreferenceReadBack();
preloadFirstScreen();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <BrowserRouter>
      <RootLayout />
    </BrowserRouter>
  </StrictMode>,
);
