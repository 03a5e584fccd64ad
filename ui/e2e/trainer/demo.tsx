// Test page of the solve trainer and the review list: the fixture problem in the trainer (/solve, record
// key "vkr:12"), the review screen (/review) and a stand-in home row with the due badge (/home), with
// the stores read back from local storage as at start-up. Query: lang, theme, path (default /solve),
// item ("broken" for the line that breaks off), recordKey (default "vkr:12"). Driven by trainer.browser.test.ts.

import { createRoot } from 'react-dom/client';
import { Link, MemoryRouter, Route, Routes } from 'react-router';
import { StackScreen } from '../../shell/navigation/stack';
import { changeLanguage, isLocaleCode } from '../../shell/i18n';
import { rehydratePreferences } from '../../shell/persistence';
import { useThemeStore } from '../../shell/theme';
import { readCuc } from '../../books/study';
import { BROKEN_ITEM, SOLVE_ITEM } from '../../books/trainer/__fixtures__/solveItem';
import { ReviewScreen } from '../../books/trainer/ReviewScreen';
import { SolveTrainerScreen } from '../../books/trainer/SolveTrainerScreen';
import { useDueProblemCount } from '../../books/trainer/trainingProgress';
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

function Home() {
  const due = useDueProblemCount();
  return (
    <div style={{ padding: 16, display: 'flex', gap: 12 }}>
      <Link to="/review" data-testid="home-review">
        Review
      </Link>
      {due ? <span data-testid="due-badge">{due > 99 ? '99+' : due}</span> : null}
      <Link to="/solve" data-testid="home-solve">
        Solve
      </Link>
    </div>
  );
}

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
        <Route path="/home" element={<Home />} />
        <Route path="*" element={<div data-testid="elsewhere">elsewhere</div>} />
      </Routes>
    </MemoryRouter>,
  );
  window.__demoReady = true;
}

void main();
