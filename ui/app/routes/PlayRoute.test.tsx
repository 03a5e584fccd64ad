import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { encryptDataPayload, resetDataCachesForTests } from '../../books/cdn';
import { itemDisplayTitle, resolveItemLocation, useCatalogVisitStore } from '../../books/catalog';
import { catalogText, itemTitlePath, loadCatalogOverlay } from '../../books/overlays';
import { installFakeEngine, type FakeEngine } from '../../engine/client/testing/fakeEngine';
import { usePlayHistoryStore } from '../../engine/history/historyStore';
import { usePlayPreferenceStore } from '../../engine/play/preferences';
import { changeLanguage } from '../../shell/i18n';
import { StackScreen } from '../../shell/navigation/stack';
import PlayRoute, { bookItemOfQuery } from './PlayRoute';

// Rendering whole screens in the test DOM is slow on a busy machine.
vi.setConfig({ testTimeout: 60_000 });

const cdn = vi.hoisted(() => ({ fetch: vi.fn<(url: string) => Promise<Uint8Array>>() }));
vi.mock('../../shell/remote/remoteConfig', () => ({ fetchDataCdnBaseUrl: async () => 'https://data.test/data/' }));
vi.mock('../../books/cdn/cdnClient', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  fetchCdnBytes: (url: string) => cdn.fetch(url),
}));
const analytics = vi.hoisted(() => ({ start: vi.fn(), end: vi.fn() }));
vi.mock('../../shell/remote/analytics', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  trackPlayStart: analytics.start,
  trackPlayEnd: analytics.end,
}));

/** Start positions of the book's items by file: deal 3 has a mate in one for Red, deal 4 Black to move. */
const ITEM_FENS: Record<string, string> = {
  'cuc-02': '4k4/9/9/9/9/9/9/9/9/3K5 w',
  'cuc-03': '4k4/R8/9/9/9/9/9/9/9/1R1K5 w',
  'cuc-04': '3k5/9/9/9/9/4P4/9/9/9/4K4 b',
};

function serveItems() {
  cdn.fetch.mockImplementation(async (url: string) => {
    const file = /\/(cuc-\d+)\.enc/.exec(url)?.[1] ?? '';
    const fen = ITEM_FENS[file];
    if (!fen) throw new Error('HTTP 404 Not Found');
    return encryptDataPayload(JSON.stringify({ id: Number(file.slice(4)), title: '', initialFen: fen, mainline: { moves: [] } }));
  });
}

function LocationProbe() {
  const location = useLocation();
  return <output data-testid="location">{location.pathname + location.search}</output>;
}

function renderAt(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route
          path="/play"
          element={
            <StackScreen>
              <PlayRoute />
            </StackScreen>
          }
        />
      </Routes>
      <LocationProbe />
    </MemoryRouter>,
  );
}

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));
/** A tap on a square of the unflipped board, drawn 450 wide in the measured 500 × 500 slot. */
async function press(col: number, row: number) {
  const layer = screen.getByTestId('board-sketch-layer');
  const at = { clientX: 25 + col * 50, clientY: 25 + (9 - row) * 50, button: 0, pointerId: 1 };
  fireEvent.pointerDown(layer, at);
  fireEvent.pointerUp(layer, at);
  await settle();
}
const playState = () => screen.getByTestId('play-state');

// One engine for the file, as for the application: the engine client keeps its host listeners.
let fake: FakeEngine;
/** The positions the engine was asked to search in the current test. */
let searched: string[];

beforeAll(async () => {
  await changeLanguage('en');
  fake = installFakeEngine();
});

afterAll(() => fake.uninstall());

beforeEach(() => {
  resetDataCachesForTests();
  cdn.fetch.mockReset();
  serveItems();
  analytics.start.mockReset();
  analytics.end.mockReset();
  // the board is drawn only in a measured slot
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue(new DOMRect(0, 0, 500, 500));
  usePlayHistoryStore.setState({ _hasHydrated: true, games: [], playerElo: 1200 });
  usePlayPreferenceStore.setState({ _hasHydrated: true, preferences: { engineSides: { red: false, black: true }, depth: 1, coach: false } });
  useCatalogVisitStore.setState({ lastByCatalog: {} });
  fake.log.length = 0;
  searched = [];
  fake.onGo = (request) => {
    searched.push(request.position);
    return null;
  };
});

afterEach(async () => {
  cleanup();
  await settle();
  vi.restoreAllMocks();
});

describe('play route: which book item the query names', () => {
  it.each<[string, string, { bookKey: string; itemId: number } | null]>([
    ['a book and an id', '?book=vkr&id=3', { bookKey: 'vkr', itemId: 3 }],
    ['a volume by its route segment', '?book=qtb-2&id=15', { bookKey: 'qtb:2', itemId: 15 }],
    ['a FEN wins over the book', '?fen=4k4%2F9%2F9%2F9%2F9%2F9%2F9%2F9%2F9%2F3K5%20w&book=vkr&id=3', null],
    ['a blank FEN does not', '?fen=%20&book=vkr&id=3', { bookKey: 'vkr', itemId: 3 }],
    ['an unknown book', '?book=nope&id=3', null],
    ['an id that is no number', '?book=vkr&id=abc', null],
    ['no id', '?book=vkr', null],
    ['an empty id', '?book=vkr&id=', null],
  ])('%s', (_name, search, expected) => {
    expect(bookItemOfQuery(new URLSearchParams(search))).toEqual(expected);
  });
});

describe('play route with a book item', () => {
  it('plays from the item with its title and records the finished game with the item as its source', async () => {
    renderAt('/play?book=vkr&id=3&title=Deal%20three');
    await screen.findByTestId('play-session');
    expect(screen.getByTestId('stack-header').textContent).toContain('Deal three');
    expect(screen.getByTestId('pager-prev')).toBeTruthy();
    expect(screen.getByTestId('pager-next')).toBeTruthy();
    expect(analytics.start).toHaveBeenCalledWith({ source: 'book', depth: 1, humanSide: 'red', bookKey: 'vkr', itemId: 3 });

    // the rook mates along the top rank; nothing is asked of the engine for a finished game
    await press(1, 0);
    await press(1, 9);
    await waitFor(() => expect(playState().getAttribute('data-winner')).toBe('red'));
    const [entry] = usePlayHistoryStore.getState().games;
    expect(entry).toMatchObject({ uciMoves: ['b0b9'], outcome: 'win', humanSide: 'red', rated: false, source: resolveItemLocation('vkr', 3) });
    expect(entry.startFen.split(' ').slice(0, 2).join(' ')).toBe(ITEM_FENS['cuc-03']);
    expect(entry.eloAfter).toBe(entry.eloBefore);
    expect(analytics.end).toHaveBeenCalledWith({ outcome: 'win', moveCount: 1, depth: 1, rated: false, bookKey: 'vkr', itemId: 3 });
    expect(searched).toEqual([]);
  });

  it('pages to the next and previous items: the visit, the route and a fresh game on each position', async () => {
    // the title the pager puts in the route is read through the book's English overlay when it is
    // pressed; the overlay is a chunk of its own, loaded here before the screen opens
    await loadCatalogOverlay('vkr', 'en');
    renderAt('/play?book=vkr&id=3');
    await screen.findByTestId('play-session');
    expect(screen.getByTestId('stack-header').textContent).toContain('Play vs engine');
    // the neighbours are loaded ahead
    await waitFor(() => expect(cdn.fetch.mock.calls.map(([url]) => /cuc-\d+/.exec(url)?.[0]).sort()).toEqual(['cuc-02', 'cuc-03', 'cuc-04']));
    // a move in deal 3, whose reply is still being searched when the pager moves on
    await press(0, 8);
    await press(0, 7);
    await waitFor(() => expect(searched).toHaveLength(1));
    expect(searched[0]).toMatch(new RegExp(`^position fen ${ITEM_FENS['cuc-03']}.* moves a8a7$`));

    fireEvent.click(screen.getByTestId('pager-next'));
    await waitFor(() => expect(new URLSearchParams(screen.getByTestId('location').textContent!.split('?')[1]).get('id')).toBe('4'));
    const query = new URLSearchParams(screen.getByTestId('location').textContent!.split('?')[1]);
    expect(query.get('book')).toBe('vkr');
    expect(query.get('title')).toMatch(/\S/);
    expect(query.get('title')).not.toBe(itemDisplayTitle('vkr', 4)); // read through the English overlay
    expect(useCatalogVisitStore.getState().lastByCatalog.vkr).toEqual({ itemBookKey: 'vkr', itemId: 4 });
    // Black is to move in deal 4, and the engine plays Black
    await waitFor(() => expect(searched).toHaveLength(2));
    expect(searched[1]).toMatch(new RegExp(`^position fen ${ITEM_FENS['cuc-04']}[^m]*$`));
    expect(screen.getByTestId('stack-header').textContent).toContain(query.get('title'));
    expect(analytics.start).toHaveBeenLastCalledWith(expect.objectContaining({ source: 'book', bookKey: 'vkr', itemId: 4 }));

    fireEvent.click(screen.getByTestId('pager-prev'));
    await waitFor(() => expect(screen.getByTestId('location').textContent).toContain('id=3'));
    expect(useCatalogVisitStore.getState().lastByCatalog.vkr).toEqual({ itemBookKey: 'vkr', itemId: 3 });
    await waitFor(() => expect(playState().getAttribute('data-moves')).toBe('0'));
    expect(playState().getAttribute('data-side')).toBe('red');
  });

  it("shows the item's own title in the route translated, as when the pager was pressed before the translation came", async () => {
    const own = itemDisplayTitle('vkr', 4)!;
    renderAt(`/play?book=vkr&id=4&title=${encodeURIComponent(own)}`);
    const english = catalogText(await loadCatalogOverlay('vkr', 'en'), itemTitlePath(4), own);
    expect(english).not.toBe(own);
    await waitFor(() => expect(screen.getByTestId('stack-header').textContent).toContain(english));
  });

  it('shows a spinner and no game while the item loads', async () => {
    cdn.fetch.mockImplementation(() => new Promise(() => undefined));
    renderAt('/play?book=vkr&id=3');
    expect((await screen.findByRole('progressbar')).getAttribute('aria-label')).toBe('Loading…');
    await settle();
    expect(screen.queryByTestId('play-session')).toBeNull();
    expect(fake.log).toEqual([]);
  });

  it.each<[string, string, (() => void) | null, string, number | null]>([
    ['a file the server does not have', '/play?book=vkr&id=3', () => cdn.fetch.mockRejectedValue(new Error('HTTP 404 Not Found')), 'game #3 not found', null],
    ['an item the catalogue does not list: no request', '/play?book=vkr&id=99', null, 'game #99 not found', 0],
    ['offline', '/play?book=vkr&id=3', () => cdn.fetch.mockRejectedValue(new Error('host not allowed; window: Failed to fetch')), 'No internet connection. Please check your network and try again.', null],
  ])('%s: a message and no game', async (_name, path, failure, text, requests) => {
    failure?.();
    renderAt(path);
    expect((await screen.findByTestId('play-message')).textContent).toBe(text);
    await settle();
    if (requests !== null) expect(cdn.fetch).toHaveBeenCalledTimes(requests);
    expect(screen.queryByTestId('play-session')).toBeNull();
    expect(fake.log).toEqual([]);
  });
});
