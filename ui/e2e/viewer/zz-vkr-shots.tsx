// temporary screenshot page (not committed)
import { createRoot } from 'react-dom/client';
import { MemoryRouter, Route, Routes } from 'react-router';
import { StackScreen } from '../../shell/navigation/stack';
import { changeLanguage, isLocaleCode, useLocaleStore } from '../../shell/i18n';
import { rehydratePreferences } from '../../shell/persistence';
import { useThemeStore } from '../../shell/theme';
import { readCuc } from '../../books/study';
import { localizeCuc } from '../../books/comments/localizeCuc';
import { CucViewer } from '../../books/viewer/CucViewer';
declare global { interface Window { __demoReady?: boolean } }
const params = new URLSearchParams(location.search);
const lang = params.get('lang') ?? 'vi';
const theme = params.get('theme') === 'dark' ? 'dark' : 'light';
const id = params.get('id') ?? '1';
const base = '/@fs/work/wt/content2/content/data/tolvaren';
async function main() {
  await rehydratePreferences();
  if (isLocaleCode(lang)) { await changeLanguage(lang); useLocaleStore.setState({ preference: lang }); }
  useThemeStore.getState().setPreference(theme);
  const raw = await (await fetch(`${base}/cuc-${id.padStart(2, '0')}.json`)).json();
  const set = lang === 'zh' ? {} : await (await fetch(`${base}/comments.${lang}.json`)).json();
  const cuc = localizeCuc(readCuc(raw), lang, set);
  createRoot(document.getElementById('root')!).render(
    <MemoryRouter initialEntries={[`/book/vkr/${id}`]}>
      <Routes>
        <Route path="/book/:bookKey/:id" element={<StackScreen><CucViewer cuc={cuc} title={params.get('title') ?? cuc.title} subtitle={cuc.chapterTitle} recordKey={`vkr:${id}`} onPrev={() => undefined} onNext={() => undefined} /></StackScreen>} />
      </Routes>
    </MemoryRouter>,
  );
  window.__demoReady = true;
}
void main();
