import { act, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { encryptDataPayload, resetDataCachesForTests } from '../cdn';
import { changeLanguage } from '../../shell/i18n';
import { StackScreen } from '../../shell/navigation/stack';
import { SOLVE_ITEM } from './__fixtures__/solveItem';
import SolveItemRoute from './SolveItemRoute';

const cdn = vi.hoisted(() => ({ fetch: vi.fn<(url: string) => Promise<Uint8Array>>() }));
vi.mock('../../shell/remote/remoteConfig', () => ({ fetchDataCdnBaseUrl: async () => 'https://data.test/data/' }));
vi.mock('../cdn/cdnClient', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  fetchCdnBytes: (url: string) => cdn.fetch(url),
}));

function Where() {
  return <div data-testid="where">{useLocation().pathname}</div>;
}

function renderAt(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route
          path="/book/:bookKey/:id/solve"
          element={
            <StackScreen>
              <SolveItemRoute />
              <Where />
            </StackScreen>
          }
        />
      </Routes>
    </MemoryRouter>,
  );
}

beforeAll(async () => {
  await changeLanguage('en');
});

beforeEach(() => {
  resetDataCachesForTests();
  cdn.fetch.mockReset();
});

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

describe('solve route', () => {
  it('loads the item into the trainer under its catalogue title, even with mode=solve in the query', async () => {
    cdn.fetch.mockImplementation(async () => encryptDataPayload(JSON.stringify({ ...SOLVE_ITEM, id: 3 })));
    renderAt('/book/vkr/3/solve?mode=solve');
    await settle();
    await settle();
    expect(screen.getByTestId('solve-trainer')).toBeTruthy();
    expect(screen.getByTestId('where').textContent).toBe('/book/vkr/3/solve');
    // the catalogue title comes through the book's English overlay, which loads as a chunk of its own
    await waitFor(() => expect(screen.getByTestId('stack-header').textContent).toContain('Same-side cannons 3'));
  });

  it.each([
    ['/book/nope/3/solve', 'This book does not exist.'],
    ['/book/vkr/abc/solve', 'Game #abc not found'],
  ])('%s: %s', async (path, text) => {
    renderAt(path);
    await settle();
    expect(screen.getByText(text)).toBeTruthy();
    expect(cdn.fetch).not.toHaveBeenCalled();
  });
});
