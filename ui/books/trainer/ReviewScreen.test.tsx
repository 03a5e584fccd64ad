import { act, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { changeLanguage } from '../../shell/i18n';
import { StackScreen } from '../../shell/navigation/stack';
import { useBookmarkStore } from '../viewer/bookmarks';
import { ReviewScreen } from './ReviewScreen';
import { applySolve } from './srs';
import { useTrainingProgressStore } from './trainingProgress';

beforeAll(async () => {
  await changeLanguage('en');
});

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

function show() {
  render(
    <MemoryRouter>
      <StackScreen>
        <ReviewScreen />
      </StackScreen>
    </MemoryRouter>,
  );
}

const rows = () =>
  screen.getAllByTestId('review-row').map((a) => [a.getAttribute('data-key'), a.getAttribute('href'), a.getAttribute('aria-label')]);

describe('review screen', () => {
  it('nothing due or saved: the check mark and the empty text', async () => {
    useTrainingProgressStore.setState({ records: {} });
    useBookmarkStore.setState({ bookmarks: {} });
    show();
    await settle();
    expect(screen.getByText('Nothing due or saved yet.')).toBeTruthy();
  });

  it('due items by book first; saved opening games under their session; user-book items and due keys not saved again', async () => {
    const solved = applySolve(null, { mistakes: 0, hintsUsed: 0 }, 0);
    useTrainingProgressStore.setState({ records: { 'vkr:12': solved, 'sat-pha:lien-tuong-sat:3': solved } });
    useBookmarkStore.setState({ bookmarks: { 'vkr:12': 3, 'user-book:uitem-1': 4, 'voded:thuan-phao:2:14': 2, 'qtb:5': 1 } });
    show();
    await settle();
    await settle();
    const titles = () => screen.getAllByTestId('review-group-title').map((e) => e.textContent);
    expect(titles()).toHaveLength(2 + 1);
    expect(titles()[0]).toMatch(/^Due for review · .+ · 1$/);
    // the opening family's name comes with the catalogue, which may load after the first frames
    await vi.waitFor(() => expect(titles()[2]).toBe('Saved · Same-Direction Cannons, Crossing vs. Straight Chariot · 1'));
    expect(rows()[0][0]).toBe('vkr:12');
    // the game's place in its chapter comes once the session's index has loaded
    await vi.waitFor(() => expect(rows()[2]).toEqual(['voded:thuan-phao:2:14', '/voded/thuan-phao/2/14', 'Saved · Same-Direction Cannons, Crossing vs. Straight Chariot: Game 2']));
  });
});
