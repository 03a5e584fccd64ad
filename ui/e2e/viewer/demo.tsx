// Test page of the study viewer: the fixture item in the viewer inside a stack screen, with the stores
// read back from local storage as at start-up. Query: lang (vi, en, zh, zh-Hant), theme (light, dark),
// item ("first-move": an item that forks at its first move; default the fork fixture), recordKey (default
// "vkr:7"; "none" for no record key), bookKey (default none: the item's prose is shown as
// written; a book's key translates it through that book's comment set and offers its speech and auto play).
// Driven by viewer.browser.test.ts.

import { createRoot } from 'react-dom/client';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { StackScreen } from '../../shell/navigation/stack';
import { changeLanguage, isLocaleCode, useLocaleStore } from '../../shell/i18n';
import { rehydratePreferences } from '../../shell/persistence';
import { useThemeStore } from '../../shell/theme';
import { readCuc } from '../../books/study';
import { FORK_ITEM } from '../../books/study/__fixtures__/forkItem';
import { firstMoveItem } from '../../books/study/__fixtures__/firstMoveItem';
import { CucViewer } from '../../books/viewer/CucViewer';
import { isKhaiCuocBook } from '../../books/catalog';

declare global {
  interface Window {
    __demoReady?: boolean;
  }
}

const params = new URLSearchParams(location.search);
const lang = params.get('lang') ?? 'vi';
const theme = params.get('theme') === 'dark' ? 'dark' : 'light';
const recordKey = params.get('recordKey') === 'none' ? undefined : (params.get('recordKey') ?? 'vkr:7');
const bookKey = params.get('bookKey') ?? undefined;
const cuc = readCuc(params.get('item') === 'first-move' ? firstMoveItem() : structuredClone(FORK_ITEM));

function PlayProbe() {
  const loc = useLocation();
  return <div data-testid="play-probe">{loc.search}</div>;
}

async function main() {
  await rehydratePreferences();
  if (isLocaleCode(lang)) {
    await changeLanguage(lang);
    // the item's prose follows the language preference, as in the app
    useLocaleStore.setState({ preference: lang });
  }
  useThemeStore.getState().setPreference(theme);
  createRoot(document.getElementById('root')!).render(
    <MemoryRouter initialEntries={['/book/vkr/7']}>
      <Routes>
        <Route
          path="/book/:bookKey/:id"
          element={
            <StackScreen>
              <CucViewer
                cuc={cuc}
                bookKey={bookKey}
                title={cuc.title}
                recordKey={recordKey}
                onPrev={() => undefined}
                onNext={() => undefined}
                autoPlayOffered={bookKey ? isKhaiCuocBook(bookKey) : undefined}
              />
            </StackScreen>
          }
        />
        <Route path="/play" element={<PlayProbe />} />
      </Routes>
    </MemoryRouter>,
  );
  window.__demoReady = true;
}

void main();
