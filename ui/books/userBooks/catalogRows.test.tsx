import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { changeLanguage } from '../../shell/i18n';
import { type FakeHost, installFakeHost } from '../../shell/testing/fakeHost';
import { prepareBook } from './records';
import { forgetUserBookContents, useUserBooksStore } from './store';
import UserBookCatalogScreen from './UserBookCatalogScreen';

const FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

let host: FakeHost;
beforeAll(async () => {
  await changeLanguage('en');
});
beforeEach(() => {
  host = installFakeHost();
  useUserBooksStore.setState({ books: [], lastItemByBook: {}, _hasHydrated: true });
  forgetUserBookContents();
});
afterEach(() => host.uninstall());

async function bookOf(games: number) {
  const drafts = Array.from({ length: games }, (_, i) => ({ title: `Game ${i + 1}`, fen: FEN }));
  return useUserBooksStore.getState().addBook(prepareBook({ title: 'Big', drafts, now: 1 })!);
}

function show(bookId: string) {
  render(
    <MemoryRouter initialEntries={[`/user-book/${bookId}`]}>
      <Routes>
        <Route path="/user-book/:id" element={<UserBookCatalogScreen />} />
      </Routes>
    </MemoryRouter>,
  );
  return screen.findByTestId('user-book-header');
}

describe('the catalogue of a book of thousands of games', () => {
  it('draws its first rows, then more as the reader scrolls to the end of them', async () => {
    const book = await bookOf(300);
    await show(book.id);
    const list = screen.getByTestId('screen-user-book');
    expect(list.dataset.rows).toBe('300');
    expect(screen.getAllByTestId('user-book-item-row')).toHaveLength(200);
    act(() => void fireEvent.scroll(list)); // nothing laid out here: always at the end
    expect(screen.getAllByTestId('user-book-item-row')).toHaveLength(300);
  });

  it('draws down to the game opened last, so that it can be scrolled to', async () => {
    const book = await bookOf(300);
    const { loadUserBookEntries } = await import('./store');
    const entries = (await loadUserBookEntries(book.id))!;
    useUserBooksStore.getState().setLastItem(book.id, entries[250].id);
    await show(book.id);
    const rows = screen.getAllByTestId('user-book-item-row');
    expect(rows).toHaveLength(300);
    expect(rows[250].dataset.marked).toBe('true');
  });
});
