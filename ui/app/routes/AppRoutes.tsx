// The route tree: the tab group, the stack screens with the shared header, the replayed intro, and
// the redirects.

import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from 'react';
import { matchPath, Navigate, Route, Routes, useNavigate, useParams, useSearchParams } from 'react-router';
import { AppIntroScreen } from '../frame/AppIntroScreen';
import { RouteErrorBoundary } from '../frame/RouteErrorBoundary';
import { StackScreen } from '../../shell/navigation/stack';
import { TabsLayout } from '../frame/TabsLayout';
import { WoodScreen } from '../../shell/theme/wood';
import { ROUTE_SPECS, routerPath } from './routeTable';

type Loader = () => Promise<{ default: ComponentType }>;

// Screens that other parts of the interface provide; each sits in its own module under placeholders/
// until its real screen replaces it.
const SCREENS: Record<string, Loader> = {
  '(tabs)/index': () => import('./HomeTab'),
  '(tabs)/library': () => import('../../books/library/CatalogScreen'),
  '(tabs)/voded': () => import('../../books/voded/screens/VodedScreen'),
  '(tabs)/history': () => import('./HistoryRoute'),
  '(tabs)/explore': () => import('../placeholders/ExploreScreen'),
  'book/[bookKey]/index': () => import('../../books/library/BookCatalogScreen'),
  'book/[bookKey]/guide': () => import('../../books/library/BookGuideScreen'),
  'book/[bookKey]/[id]/index': () => import('../../books/viewer/BookItemRoute'),
  'book/[bookKey]/[id]/solve': () => import('../../books/trainer/SolveItemRoute'),
  'voded/[bookSlug]/index': () => import('../../books/voded/screens/VodedFamilyScreen'),
  'voded/[bookSlug]/[session]/index': () => import('../../books/voded/screens/VodedSessionScreen'),
  'voded/[bookSlug]/[session]/[id]': () => import('../../books/voded/screens/VodedGameScreen'),
  play: () => import('./PlayRoute'),
  'game-review': () => import('./GameReviewRoute'),
  'board-setup': () => import('../../setup/editor/BoardSetupScreen'),
  'saved-positions': () => import('../../setup/saved/SavedPositionsScreen'),
  'add-book': () => import('../../books/userBooks/AddBookScreen'),
  'user-book/[id]/index': () => import('../../books/userBooks/UserBookCatalogScreen'),
  'user-book/[id]/[itemId]': () => import('../../books/userBooks/UserBookItemScreen'),
  review: () => import('../../books/trainer/ReviewScreen'),
};

// A screen's code is fetched once: an early start (see `preloadScreenAt`) and its first render share it.
const screenCode = new Map<string, ReturnType<Loader>>();
function loadScreen(file: string): ReturnType<Loader> {
  let code = screenCode.get(file);
  if (!code) {
    code = SCREENS[file]();
    screenCode.set(file, code);
    code.catch(() => screenCode.delete(file)); // a failed fetch is tried again by the next render
  }
  return code;
}

/** Starts fetching the code of the screen at `pathname` before the router shows it. */
export function preloadScreenAt(pathname: string): void {
  const file = screenFileAt(pathname);
  if (file) void loadScreen(file).catch(() => undefined);
}

/** The route file of the screen shown at `pathname`, when a screen module shows it. */
export function screenFileAt(pathname: string): string | undefined {
  return ROUTE_SPECS.find((r) => SCREENS[r.file] && matchPath(routerPath(r.file), pathname))?.file;
}

const lazyScreens = new Map<string, LazyExoticComponent<ComponentType>>();
function screenOf(file: string): LazyExoticComponent<ComponentType> {
  let screen = lazyScreens.get(file);
  if (!screen) {
    screen = lazy(() => loadScreen(file));
    lazyScreens.set(file, screen);
  }
  return screen;
}

function TabRoute({ file }: { file: string }) {
  const Screen = screenOf(file);
  return (
    <WoodScreen>
      <RouteErrorBoundary>
        <Suspense fallback={null}>
          <Screen />
        </Suspense>
      </RouteErrorBoundary>
    </WoodScreen>
  );
}

function StackRoute({ file }: { file: string }) {
  const Screen = screenOf(file);
  return (
    <StackScreen>
      <RouteErrorBoundary>
        <Suspense fallback={null}>
          <Screen />
        </Suspense>
      </RouteErrorBoundary>
    </StackScreen>
  );
}

/** A book item opened with mode=solve goes to its solve trainer. */
function StudyItemRoute({ file }: { file: string }) {
  const { bookKey = '', id = '' } = useParams();
  const [query] = useSearchParams();
  if (query.get('mode') === 'solve') {
    return <Navigate replace to={`/book/${encodeURIComponent(bookKey)}/${encodeURIComponent(id)}/solve`} />;
  }
  return <StackRoute file={file} />;
}

function AppIntroRoute() {
  const navigate = useNavigate();
  return (
    <WoodScreen>
      <RouteErrorBoundary>
        <AppIntroScreen source="replay" onDone={() => navigate(-1)} />
      </RouteErrorBoundary>
    </WoodScreen>
  );
}

const tabSpecs = ROUTE_SPECS.filter((r) => r.kind === 'tab');
const stackSpecs = ROUTE_SPECS.filter((r) => r.kind === 'stack');

export function AppRoutes() {
  return (
    <Routes>
      <Route element={<TabsLayout />}>
        {tabSpecs.map((r) =>
          r.file === '(tabs)/index' ? (
            <Route key={r.file} index element={<TabRoute file={r.file} />} />
          ) : (
            <Route key={r.file} path={routerPath(r.file)} element={<TabRoute file={r.file} />} />
          ),
        )}
      </Route>
      {stackSpecs.map((r) => (
        <Route
          key={r.file}
          path={routerPath(r.file)}
          element={r.file === 'book/[bookKey]/[id]/index' ? <StudyItemRoute file={r.file} /> : <StackRoute file={r.file} />}
        />
      ))}
      <Route path="/app-intro" element={<AppIntroRoute />} />
      <Route path="/dev/aso-seed" element={<Navigate replace to="/" />} />
      <Route path="/dev/engine-test" element={<Navigate replace to="/" />} />
      <Route path="*" element={<Navigate replace to="/" />} />
    </Routes>
  );
}
