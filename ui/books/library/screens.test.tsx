import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeLanguage } from '../../shell/i18n';
import { useOnboardingStore } from '../../shell/navigation';
import { StackScreen } from '../../shell/navigation/stack';
import { getLibrarySections, useCatalogVisitStore } from '../catalog';
import { loadLibraryOverlay, librarySectionTitle } from '../overlays';
import { INITIAL_SRS, type TrainingRecord } from '../trainer/srs';
import { useTrainingProgressStore } from '../trainer/trainingProgress';
import { BookCatalogScreen } from './BookCatalogScreen';
import { CatalogScreen } from './CatalogScreen';
import { BookGuideScreen } from './BookGuideScreen';
import { HomeScreen } from './HomeScreen';
import { MyBooksList } from './MyBooks';

const DAY = 86_400_000;
const record = (status: 'solved' | 'mastered', dueAt: number): TrainingRecord => ({
  status,
  attempts: 1,
  bestMistakes: 0,
  lastMistakes: 0,
  lastHints: 0,
  solvedAt: 0,
  srs: { ...INITIAL_SRS, dueAt },
});

function Where() {
  return <div data-testid="where">{useLocation().pathname}</div>;
}

function renderApp(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path="/" element={<HomeScreen shareApp={async () => 'copied'} />} />
        <Route path="/library" element={<CatalogScreen />} />
        <Route path="/book/:bookKey" element={<StackScreen><BookCatalogScreen /></StackScreen>} />
        <Route path="/book/:bookKey/guide" element={<StackScreen><BookGuideScreen /></StackScreen>} />
        <Route path="/book/:bookKey/:id" element={<div>item</div>} />
      </Routes>
      <Where />
    </MemoryRouter>,
  );
}

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

beforeAll(async () => {
  await changeLanguage('en');
});

beforeEach(() => {
  useTrainingProgressStore.setState({ records: {}, _hasHydrated: true });
  useOnboardingStore.setState({ seenBookGuides: {}, _hasHydrated: true });
  useCatalogVisitStore.setState({ lastByCatalog: {}, recentVisit: null, _hasHydrated: true });
});

describe('home tab', () => {
  it.each([
    ['150 problems due', 150, true, '99+', '150 due for review'],
    ['7 due', 7, true, '7', '7 due for review'],
    ['none due', 0, true, null, 'Problems you saved or that are due again'],
    ['records not read back yet', 3, false, null, 'Problems you saved or that are due again'],
  ])('review badge: %s', async (_name, due, hydrated, badge, subtitle) => {
    const now = Date.now();
    const records = Object.fromEntries(Array.from({ length: due }, (_, i) => [`vkr:${i + 1}`, record('solved', now - DAY - i)]));
    records['vkr:999'] = record('mastered', now + DAY); // not due
    useTrainingProgressStore.setState({ records, _hasHydrated: hydrated });
    renderApp('/');
    await settle();
    expect(screen.queryByTestId('review-badge')?.textContent ?? null).toBe(badge);
    expect(screen.getByTestId('home-tool-review').getAttribute('aria-label')).toBe(`Review. ${subtitle}`);
  });
});

describe('home share button', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['copied: a check mark for two seconds', 'copied', true],
    ['shared through a sheet: no check mark', 'shared', false],
    ['failed: no check mark', 'error', false],
  ])('%s', async (_name, result, copied) => {
    const calls: Array<[string, string]> = [];
    render(
      <MemoryRouter>
        <HomeScreen shareApp={async (text, url) => (calls.push([text, url]), result)} />
      </MemoryRouter>,
    );
    const share = screen.getByTestId('home-share');
    expect(share.getAttribute('aria-label')).toBe('Share the app. Send Brenquist to a friend');
    vi.useFakeTimers();
    await act(async () => fireEvent.click(share));
    expect(calls).toHaveLength(1);
    expect(calls[0][0]).toMatch(/^I study xiangqi with Brenquist/);
    const copiedLabel = 'Link copied to the clipboard';
    expect(screen.getByTestId('home-share').getAttribute('aria-label') === copiedLabel).toBe(copied);
    await act(async () => vi.advanceTimersByTime(1999));
    expect(screen.getByTestId('home-share').getAttribute('aria-label') === copiedLabel).toBe(copied);
    await act(async () => vi.advanceTimersByTime(1));
    expect(screen.getByTestId('home-share').getAttribute('aria-label')).toBe('Share the app. Send Brenquist to a friend');
  });
});

describe('catalogue tab', () => {
  it('waits for the library overlay, so that no section or book is named in Vietnamese first', async () => {
    const first = getLibrarySections()[0];
    const english = librarySectionTitle(await loadLibraryOverlay('en'), first.id, first.title);
    expect(english).not.toBe(first.title);
    renderApp('/library');
    expect(screen.queryByTestId('library-sections')).toBeNull();
    expect(screen.getByTestId('screen-library').textContent).not.toContain(first.title);
    await settle();
    await settle();
    const sections = screen.getByTestId('library-sections');
    expect(sections.textContent).toContain(english);
    expect(screen.getByTestId('screen-library').textContent).not.toContain(first.title);
  });
});

describe('book catalogue', () => {
  it('shows the progress over the listed games and the mark of each row', async () => {
    const now = Date.now();
    useTrainingProgressStore.setState({
      records: { 'vkr:1': record('solved', now + DAY), 'vkr:2': record('mastered', now + DAY), 'vkr:3': record('solved', now - 1), 'qtb:1:1': record('solved', 1) },
    });
    renderApp('/book/vkr');
    expect((await screen.findByTestId('book-progress')).textContent).toBe('Solved 3/311 due for review');
    fireEvent.click(screen.getAllByTestId('catalog-group')[0]);
    await settle();
    const marks = screen.getAllByTestId('catalog-row').map((row) => row.querySelector('[data-testid="row-mark"]')?.getAttribute('data-status') ?? null);
    expect(marks).toEqual(['solved', 'mastered', 'due', null, null, null]);
  });

  it('records the visit of a series row under the series list with the volume as its book', async () => {
    renderApp('/book/qtb');
    fireEvent.click((await screen.findAllByTestId('catalog-group'))[1]);
    await settle();
    fireEvent.click(screen.getAllByTestId('catalog-row')[4]);
    await settle();
    expect(screen.getByTestId('where').textContent).toBe('/book/qtb-2/5');
    expect(useCatalogVisitStore.getState().lastByCatalog).toEqual({ qtb: { itemBookKey: 'qtb:2', itemId: 5 } });
  });

  it('names a segment that is no book', async () => {
    renderApp('/book/qtb-7');
    await settle();
    expect(screen.getByTestId('book-not-found').textContent).toBe('Book "qtb-7" not found');
  });
});

describe('book guide', () => {
  it('opens by itself on the first visit, goes back on Skip, and does not open again', async () => {
    useOnboardingStore.setState({ _hasHydrated: false });
    renderApp('/book/sat-pha-sha-zhao-da-quan');
    await settle();
    // not before the onboarding store is read back
    expect(screen.getByTestId('where').textContent).toBe('/book/sat-pha-sha-zhao-da-quan');
    await act(async () => useOnboardingStore.setState({ _hasHydrated: true }));
    await settle();
    expect(screen.getByTestId('where').textContent).toBe('/book/sat-pha-sha-zhao-da-quan/guide');
    expect(screen.getByText('An encyclopedia of mates')).toBeTruthy();
    fireEvent.click(screen.getByTestId('guide-skip'));
    await settle();
    expect(screen.getByTestId('where').textContent).toBe('/book/sat-pha-sha-zhao-da-quan');
    expect(useOnboardingStore.getState().seenBookGuides).toEqual({ 'sat-pha:sha-zhao-da-quan': true });
    expect(screen.getByTestId('screen-book-catalog')).toBeTruthy();
  });

  it('finishes from the last slide, and books without a guide have none', async () => {
    renderApp('/book/sat-pha-lien-tuong-sat/guide');
    await settle();
    for (let i = 0; i < 5; i++) fireEvent.click(screen.getByTestId('guide-next'));
    expect(screen.getByTestId('screen-book-guide').getAttribute('data-slide')).toBe('5');
    expect(screen.getByTestId('guide-next').textContent).toBe('Open problem list');
    fireEvent.click(screen.getByTestId('guide-next'));
    await settle();
    expect(screen.getByTestId('where').textContent).toBe('/book/sat-pha-lien-tuong-sat');
    expect(useOnboardingStore.getState().seenBookGuides).toEqual({ 'sat-pha:lien-tuong-sat': true });
    // seen: the list stays
    await settle();
    expect(screen.getByTestId('where').textContent).toBe('/book/sat-pha-lien-tuong-sat');
  });

  it.each(['/book/vkr/guide', '/book/nope/guide'])('%s shows that there is no guide', async (path) => {
    renderApp(path);
    await settle();
    expect(screen.getByTestId('book-not-found').textContent).toBe('There is no study guide for this book yet.');
  });
});

describe('my books', () => {
  it('lists each book with its count and deletes one only after the question is answered yes', async () => {
    const removed: string[] = [];
    const rows = ['a', 'b'].map((id, i) => ({ id, href: `/user-book/${id}`, title: `Book ${id}`, itemCount: i + 2, remove: () => removed.push(id) }));
    render(
      <MemoryRouter>
        <MyBooksList rows={rows} />
      </MemoryRouter>,
    );
    expect(screen.getAllByTestId('my-book-row').map((r) => [r.getAttribute('href'), r.getAttribute('aria-label')])).toEqual([
      ['/user-book/a', 'Book a. 2 items'],
      ['/user-book/b', 'Book b. 3 items'],
    ]);
    fireEvent.click(screen.getAllByTestId('my-book-delete')[1]);
    await settle();
    fireEvent.click(screen.getAllByRole('button', { name: 'Cancel' }).at(-1)!);
    await settle();
    expect(removed).toEqual([]);
    fireEvent.click(screen.getAllByTestId('my-book-delete')[1]);
    await settle();
    expect(screen.getByText('“Book b” and all of its games will be removed. This cannot be undone.')).toBeTruthy();
    expect(screen.getByTestId('modal-primary').dataset.destructive).toBe('true');
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete book' }).find((b) => b.dataset.testid !== 'my-book-delete')!);
    await settle();
    expect(removed).toEqual(['b']);
  });

  it.each([
    ['not read back yet', null],
    ['no books', []],
  ])('draws nothing when %s', (_name, rows) => {
    render(
      <MemoryRouter>
        <MyBooksList rows={rows} />
      </MemoryRouter>,
    );
    expect(screen.queryByTestId('my-books')).toBeNull();
  });
});
