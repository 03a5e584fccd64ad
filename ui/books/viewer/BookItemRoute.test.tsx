import { act, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { encryptDataPayload, resetDataCachesForTests } from '../cdn';
import { clearCommentOverlayCache } from '../comments';
import { changeLanguage, useLocaleStore } from '../../shell/i18n';
import { StackScreen } from '../../shell/navigation/stack';
import { FORK_ITEM } from '../study/__fixtures__/forkItem';
import BookItemRoute from './BookItemRoute';
import { itemDisplayTitle, useCatalogVisitStore } from '../catalog';

const cdn = vi.hoisted(() => ({ fetch: vi.fn<(url: string) => Promise<Uint8Array>>() }));
vi.mock('../../shell/remote/remoteConfig', () => ({ fetchDataCdnBaseUrl: async () => 'https://data.test/data/' }));
vi.mock('../cdn/cdnClient', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  fetchCdnBytes: (url: string) => cdn.fetch(url),
}));

function renderAt(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route
          path="/book/:bookKey/:id"
          element={
            <StackScreen>
              <BookItemRoute />
            </StackScreen>
          }
        />
        <Route path="/book/:bookKey/:id/solve" element={<div>solve screen</div>} />
      </Routes>
    </MemoryRouter>,
  );
}

beforeAll(async () => {
  await changeLanguage('en');
});

beforeEach(() => {
  resetDataCachesForTests();
  clearCommentOverlayCache();
  cdn.fetch.mockReset();
  cdn.fetch.mockRejectedValue(new Error('HTTP 404 Not Found'));
});

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

describe('item route', () => {
  it.each<[string, string, string, number]>([
    ['solve mode goes to the trainer route', '/book/vkr/3?mode=solve', 'solve screen', 0],
    ['an unknown book', '/book/nope/3', 'This book does not exist.', 0],
    ['an item the catalogue does not list: no request', '/book/vkr/99', 'Game #99 not found', 0],
    ['an id that is no number', '/book/vkr/abc', 'Game #abc not found', 0],
  ])('%s', async (_n, path, text, requests) => {
    renderAt(path);
    await settle();
    expect(screen.getByText(text)).toBeTruthy();
    expect(cdn.fetch).toHaveBeenCalledTimes(requests);
  });

  it.each<[string, unknown, string]>([
    ['a 404 shows the missing item', new Error('HTTP 404 Not Found'), 'Game #3 not found'],
    ['offline', new Error('host not allowed; window: Failed to fetch'), 'No internet connection. Please check your network and try again.'],
    ['another failure', new Error('HTTP 500 Internal Server Error'), 'Failed to load data. Please try again later.'],
  ])('%s', async (_n, failure, text) => {
    cdn.fetch.mockRejectedValue(failure);
    renderAt('/book/vkr/3');
    await settle();
    await settle();
    expect(screen.getByText(text)).toBeTruthy();
  });

  it('loads an item, shows it in the viewer with its catalogue title, and loads both neighbours', async () => {
    cdn.fetch.mockImplementation(async () => encryptDataPayload(JSON.stringify({ ...FORK_ITEM, id: 3 })));
    renderAt('/book/vkr/3');
    await settle();
    await settle();
    expect(screen.getByTestId('cuc-viewer')).toBeTruthy();
    expect(cdn.fetch.mock.calls.map(([url]) => url).sort()).toEqual([
      // the book's English comment set, for the item's prose
      'https://data.test/data/tolvaren/comments.en.enc?v=3',
      'https://data.test/data/tolvaren/cuc-02.enc?v=3',
      'https://data.test/data/tolvaren/cuc-03.enc?v=3',
      'https://data.test/data/tolvaren/cuc-04.enc?v=3',
    ]);
    expect(useCatalogVisitStore.getState().lastByCatalog.vkr).toEqual({ itemBookKey: 'vkr', itemId: 3 });
    // the catalogue title through the book's English overlay, which loads as a chunk of its own
    expect(itemDisplayTitle('vkr', 3)).toBe('Thuận pháo 3: Xe đứng sau pháo bị bắn');
    await waitFor(() => expect(screen.getByTestId('stack-header').textContent).toContain('Same-side cannons 3'));
  });

  // A book of one chapter that bears the book's name: the item's own data names the chapter in
  // Vietnamese; the header shows the chapter through the book's overlay in every language.
  it.each([
    ['en', 'Strategy: opposite cannons'],
    ['zh', '象棋兵法：列炮'],
    ['vi', 'Binh pháp: Liệt pháo'],
  ] as const)('names the chapter of a one-chapter book in the interface language (%s)', async (lang, subtitle) => {
    await changeLanguage(lang);
    useLocaleStore.setState({ preference: lang });
    try {
      cdn.fetch.mockImplementation(async () => encryptDataPayload(JSON.stringify({ ...FORK_ITEM, id: 3, chapterTitle: 'Binh pháp: Liệt pháo' })));
      renderAt('/book/xiang-qi-bing-fa-lie-pao/3');
      await settle();
      await settle();
      await settle();
      expect(screen.getByTestId('cuc-viewer')).toBeTruthy();
      // the book's overlay loads as a chunk of its own
      await waitFor(() => expect(screen.getByTestId('stack-header').textContent).toContain(subtitle));
      if (lang !== 'vi') expect(screen.getByTestId('stack-header').textContent).not.toContain('Binh pháp');
    } finally {
      useLocaleStore.setState({ preference: 'system' });
      await changeLanguage('en');
    }
  });

  it('a record that fails the shape check is a load error, not a crash', async () => {
    cdn.fetch.mockImplementation(async () => encryptDataPayload(JSON.stringify({ id: 'x' })));
    renderAt('/book/vkr/3');
    await settle();
    await settle();
    expect(screen.getByText('Failed to load data. Please try again later.')).toBeTruthy();
  });
});
