import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { beforeAll, describe, expect, it, vi } from 'vitest';

// Rendering whole screens in the test DOM is slow on a busy machine.
vi.setConfig({ testTimeout: 60_000 });
import { changeLanguage } from '../../shell/i18n';
import { StackScreen } from '../../shell/navigation/stack';
import { DESTRUCTIVE_ACCENT } from '../../shell/theme';
import type { SavedPosition } from './model';
import SavedPositionsScreen from './SavedPositionsScreen';
import { useSavedPositionsStore } from './store';

const FEN = '4k4/9/9/9/9/9/9/9/4A4/R3K4 w - - 0 1';
const pos = (i: number, groupId: string | null, fen = FEN): SavedPosition => ({
  id: `pos-${i}`,
  fen,
  title: `Position ${i}`,
  groupId,
  createdAt: i,
  updatedAt: i,
});

function renderScreen() {
  return render(
    <MemoryRouter initialEntries={['/saved-positions']}>
      <Routes>
        <Route
          path="/saved-positions"
          element={
            <StackScreen>
              <SavedPositionsScreen />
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

describe('saved-positions screen', () => {
  it('shows 40 positions of a section at first and 40 more per press', async () => {
    useSavedPositionsStore.setState({ groups: [], positions: Array.from({ length: 95 }, (_, i) => pos(i, null)) });
    renderScreen();
    const rows = () => screen.getAllByTestId('saved-position-row').length;
    expect(rows()).toBe(40);
    expect(screen.getByTestId('saved-show-more').textContent).toBe('Show more (55 left)');
    fireEvent.click(screen.getByTestId('saved-show-more'));
    expect(rows()).toBe(80);
    fireEvent.click(screen.getByTestId('saved-show-more'));
    expect(rows()).toBe(95);
    expect(screen.queryByTestId('saved-show-more')).toBeNull();
  });

  it('an unreadable stored position cannot be played; a readable one can', () => {
    useSavedPositionsStore.setState({ groups: [], positions: [pos(1, null, 'garbage w'), pos(2, null)] });
    renderScreen();
    const [bad, good] = screen.getAllByTestId('saved-position-row');
    expect((within(bad).getByTestId('saved-play') as HTMLButtonElement).disabled).toBe(true);
    expect((within(good).getByTestId('saved-play') as HTMLButtonElement).disabled).toBe(false);
  });

  it('deleting a group with subgroups asks with their number and keeps the positions, ungrouped', async () => {
    useSavedPositionsStore.setState({
      groups: [
        { id: 'a', title: 'Top', parentId: null, createdAt: 1, updatedAt: 3 },
        { id: 'b', title: 'Mid', parentId: 'a', createdAt: 1, updatedAt: 2 },
        { id: 'c', title: 'Low', parentId: 'b', createdAt: 1, updatedAt: 1 },
      ],
      positions: [pos(1, 'c')],
    });
    renderScreen();
    const top = screen.getAllByTestId('saved-section')[0];
    fireEvent.click(within(top).getAllByTestId('group-delete')[0]);
    const dialog = await screen.findByRole('dialog');
    expect(dialog.textContent).toContain('“Top” and its 2 subgroups will be deleted; their positions move to Ungrouped.');
    await act(async () => {
      fireEvent.click(within(dialog).getByTestId('modal-primary'));
    });
    expect(useSavedPositionsStore.getState().groups).toEqual([]);
    expect(screen.getAllByTestId('saved-section').map((s) => s.getAttribute('aria-label'))).toEqual(['Ungrouped']);
    expect(screen.getAllByTestId('saved-position-row')).toHaveLength(1);
  });

  it('moving a position into a new group creates a top-level group first; a blank name cannot be saved', async () => {
    useSavedPositionsStore.setState({ groups: [{ id: 'a', title: 'Old', parentId: null, createdAt: 1, updatedAt: 1 }], positions: [pos(1, 'a')] });
    renderScreen();
    fireEvent.click(screen.getByTestId('saved-move'));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByRole('radio', { name: 'Old' }).getAttribute('aria-checked')).toBe('true');
    fireEvent.click(within(dialog).getByTestId('group-pick-new'));
    const save = within(dialog).getByTestId('modal-primary') as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.change(within(dialog).getByTestId('group-pick-new-name'), { target: { value: '  Fresh ' } });
    expect(save.disabled).toBe(false);
    await act(async () => {
      fireEvent.click(save);
    });
    const { groups, positions } = useSavedPositionsStore.getState();
    const fresh = groups.find((g) => g.title === 'Fresh');
    expect(fresh?.parentId).toBeNull();
    expect(positions[0].groupId).toBe(fresh?.id);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['a position', 'saved-delete'],
    ['a group', 'group-delete'],
  ])('the question before deleting %s has a red confirm button', async (_what, button) => {
    useSavedPositionsStore.setState({ groups: [{ id: 'a', title: 'Top', parentId: null, createdAt: 1, updatedAt: 1 }], positions: [pos(1, 'a')] });
    renderScreen();
    fireEvent.click(screen.getByTestId(button));
    const confirm = within(await screen.findByRole('dialog')).getByTestId('modal-primary');
    expect(confirm.textContent).toBe('Delete');
    expect([confirm.style.backgroundColor, confirm.style.color]).toEqual([DESTRUCTIVE_ACCENT.primary, DESTRUCTIVE_ACCENT.primaryFg]);
  });
});
