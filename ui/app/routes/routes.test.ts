import { describe, expect, it } from 'vitest';
import routeFiles from './route-files.json';
import { screenFileAt } from './AppRoutes';
import { ROUTE_SPECS, routeFilePath, routeParams, routerPath } from './routeTable';

describe('route table', () => {
  it('lists one loading page per route file for the host', () => {
    expect(routeFiles).toEqual(ROUTE_SPECS.map((r) => routeFilePath(r.file)));
    expect(new Set(routeFiles).size).toBe(routeFiles.length);
  });

  it.each([
    ['(tabs)/index', '/', '/', []],
    ['(tabs)/voded', '/voded', '/voded', []],
    ['book/[bookKey]/index', '/book/[bookKey]', '/book/:bookKey', ['bookKey']],
    ['book/[bookKey]/[id]/solve', '/book/[bookKey]/[id]/solve', '/book/:bookKey/:id/solve', ['bookKey', 'id']],
    ['voded/[bookSlug]/[session]/[id]', '/voded/[bookSlug]/[session]/[id]', '/voded/:bookSlug/:session/:id', ['bookSlug', 'session', 'id']],
    ['dev/engine-test', '/dev/engine-test', '/dev/engine-test', []],
  ])('%s is served at %s', (file, page, pattern, params) => {
    expect(routeFilePath(file)).toBe(page);
    expect(routerPath(file)).toBe(pattern);
    expect(routeParams(file)).toEqual(params);
  });

  it('gives play and game review the query parameters their screens read', () => {
    const query = (file: string) => ROUTE_SPECS.find((r) => r.file === file)?.query;
    expect(query('play')).toEqual(['fen', 'title', 'book', 'id']);
    expect(query('game-review')).toEqual(['id', 'fen', 'moves', 'tree', 'title', 'savedId', 'userBookItemId']);
  });

  it.each([
    ['/', '(tabs)/index'],
    ['/library', '(tabs)/library'],
    ['/book/shi-qing-ya-qu', 'book/[bookKey]/index'],
    ['/book/shi-qing-ya-qu/guide', 'book/[bookKey]/guide'],
    ['/book/shi-qing-ya-qu/12', 'book/[bookKey]/[id]/index'],
    ['/book/shi-qing-ya-qu/12/solve', 'book/[bookKey]/[id]/solve'],
    ['/user-book/3/7', 'user-book/[id]/[itemId]'],
    ['/play', 'play'],
    ['/app-intro', undefined],
    ['/no-such-page', undefined],
  ])('the screen at %s is %s', (path, file) => {
    expect(screenFileAt(path)).toBe(file);
  });
});
