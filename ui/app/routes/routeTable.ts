// Every route of the interface: its path, its route file, and the parameters its screen reads.
// A path segment in square brackets is a path parameter; "(tabs)" is the tab group (no segment).

export type TabName = 'home' | 'library' | 'voded' | 'history' | 'explore';

export interface RouteSpec {
  /** The route file, e.g. "book/[bookKey]/[id]/index". */
  file: string;
  /** The query parameters the screen reads. */
  query: readonly string[];
  kind: 'tab' | 'stack' | 'modal' | 'redirect';
  tab?: TabName;
}

export const ROUTE_SPECS: readonly RouteSpec[] = [
  { file: '(tabs)/index', query: [], kind: 'tab', tab: 'home' },
  { file: '(tabs)/library', query: [], kind: 'tab', tab: 'library' },
  { file: '(tabs)/voded', query: [], kind: 'tab', tab: 'voded' },
  { file: '(tabs)/history', query: [], kind: 'tab', tab: 'history' },
  { file: '(tabs)/explore', query: [], kind: 'tab', tab: 'explore' },
  { file: 'book/[bookKey]/index', query: [], kind: 'stack' },
  { file: 'book/[bookKey]/guide', query: [], kind: 'stack' },
  { file: 'book/[bookKey]/[id]/index', query: ['mode'], kind: 'stack' },
  { file: 'book/[bookKey]/[id]/solve', query: [], kind: 'stack' },
  { file: 'voded/[bookSlug]/index', query: [], kind: 'stack' },
  { file: 'voded/[bookSlug]/[session]/index', query: [], kind: 'stack' },
  { file: 'voded/[bookSlug]/[session]/[id]', query: [], kind: 'stack' },
  { file: 'play', query: ['fen', 'title', 'book', 'id'], kind: 'stack' },
  { file: 'game-review', query: ['id', 'fen', 'moves', 'tree', 'title', 'savedId', 'userBookItemId'], kind: 'stack' },
  { file: 'board-setup', query: ['id'], kind: 'stack' },
  { file: 'saved-positions', query: [], kind: 'stack' },
  { file: 'add-book', query: [], kind: 'stack' },
  { file: 'user-book/[id]/index', query: [], kind: 'stack' },
  { file: 'user-book/[id]/[itemId]', query: [], kind: 'stack' },
  { file: 'review', query: [], kind: 'stack' },
  { file: 'app-intro', query: [], kind: 'modal' },
  { file: 'dev/aso-seed', query: [], kind: 'redirect' },
  { file: 'dev/engine-test', query: [], kind: 'redirect' },
];

/** The URL path pattern of a route file, bracketed names kept: "book/[bookKey]/index" -> "/book/[bookKey]". */
export function routeFilePath(file: string): string {
  const segments = file.split('/').filter((s) => s !== '(tabs)');
  if (segments[segments.length - 1] === 'index') segments.pop();
  return `/${segments.join('/')}`;
}

/** The router's pattern of a route file: "/book/:bookKey/:id". */
export function routerPath(file: string): string {
  return routeFilePath(file).replace(/\[([^\]]+)\]/g, ':$1');
}

/** The path parameters of a route file, in order. */
export function routeParams(file: string): string[] {
  return [...file.matchAll(/\[([^\]]+)\]/g)].map((m) => m[1]);
}

/** Query parameters that carry identifiers only (never titles, positions, move lists or trees). */
export const TRACKABLE_QUERY_PARAMS: readonly string[] = ['mode', 'book', 'id', 'savedId', 'userBookItemId'];
