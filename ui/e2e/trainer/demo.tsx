// Test page of the solve trainer and the review list: the fixture problem in the trainer (/solve, record
// key "vkr:12"), the review screen (/review) and the home tab with the review row's due badge (/home), with
// the stores read back from local storage as at start-up. Query: lang, theme, path (default /solve),
// item ("broken" for the line that breaks off), recordKey (default "vkr:12"). Driven by trainer.browser.test.ts.

import { createRoot } from 'react-dom/client';
import { MemoryRouter, Route, Routes } from 'react-router';
import { StackScreen } from '../../shell/navigation/stack';
import { changeLanguage, isLocaleCode } from '../../shell/i18n';
import { rehydratePreferences } from '../../shell/persistence';
import { useThemeStore } from '../../shell/theme';
import { readCuc } from '../../books/study';
import { BROKEN_ITEM, SOLVE_ITEM } from '../../books/trainer/__fixtures__/solveItem';
import { ReviewScreen } from '../../books/trainer/ReviewScreen';
import { SolveTrainerScreen } from '../../books/trainer/SolveTrainerScreen';
import { HomeScreen } from '../../books/library/HomeScreen';
import '../../books/stores';

declare global {
  interface Window {
    __demoReady?: boolean;
  }
}

const params = new URLSearchParams(location.search);
const lang = params.get('lang') ?? 'vi';
const theme = params.get('theme') === 'dark' ? 'dark' : 'light';
const path = params.get('path') ?? '/solve';
const recordKey = params.get('recordKey') ?? 'vkr:12';
const cuc = readCuc(structuredClone(params.get('item') === 'broken' ? BROKEN_ITEM : SOLVE_ITEM));

async function main() {
  await rehydratePreferences();
  if (isLocaleCode(lang)) await changeLanguage(lang);
  useThemeStore.getState().setPreference(theme);
  createRoot(document.getElementById('root')!).render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route
          path="/solve"
          element={
            <StackScreen>
              <SolveTrainerScreen cuc={cuc} title={cuc.title} recordKey={recordKey} onPrev={() => undefined} onNext={() => undefined} />
            </StackScreen>
          }
        />
        <Route
          path="/review"
          element={
            <StackScreen>
              <ReviewScreen />
            </StackScreen>
          }
        />
        <Route path="/home" element={<HomeScreen shareApp={async () => 'copied'} />} />
        <Route path="*" element={<div data-testid="elsewhere">elsewhere</div>} />
      </Routes>
    </MemoryRouter>,
  );
  window.__demoReady = true;
}

void main();
