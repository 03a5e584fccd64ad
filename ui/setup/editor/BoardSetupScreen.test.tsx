import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation, useNavigate } from 'react-router';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

// Rendering whole screens in the test DOM is slow on a busy machine.
vi.setConfig({ testTimeout: 60_000 });
import { changeLanguage } from '../../shell/i18n';
import { StackScreen } from '../../shell/navigation/stack';
import { useSavedPositionsStore } from '../saved/store';
import BoardSetupScreen from './BoardSetupScreen';

const SAVED_FEN = '4k4/9/9/9/9/9/9/9/4A4/R3K4 w - - 0 1';
const OPENING = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR';

function Location() {
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <div>
      <div data-testid="location">{location.pathname + location.search}</div>
      <button type="button" data-testid="back" onClick={() => navigate(-1)} />
    </div>
  );
}

function renderAt(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route
          path="/board-setup"
          element={
            <StackScreen>
              <BoardSetupScreen />
            </StackScreen>
          }
        />
        <Route path="*" element={<Location />} />
      </Routes>
    </MemoryRouter>,
  );
}

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));
const placement = () => screen.getByTestId('screen-board-setup').getAttribute('data-placement');

beforeAll(async () => {
  await changeLanguage('en');
});

const realFlush = useSavedPositionsStore.getState().flush;
beforeEach(() => {
  useSavedPositionsStore.setState({
    flush: realFlush,
    groups: [],
    positions: [
      { id: 'pos-1', fen: SAVED_FEN, title: 'Study', groupId: null, uciMoves: ['a0a1'], createdAt: 1, updatedAt: 1 },
    ],
  });
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function saveAs(name: string) {
  fireEvent.click(screen.getByTestId('setup-save'));
  fireEvent.change(await screen.findByTestId('save-name'), { target: { value: name } });
  fireEvent.click(screen.getByTestId('modal-primary'));
  await settle();
}

describe('position editor screen', () => {
  it('loads the linked position once: a save that changes the list does not replace the board', async () => {
    renderAt('/board-setup?id=pos-1');
    await settle();
    expect(placement()).toBe(SAVED_FEN.split(' ')[0]);
    expect(screen.getByTestId('setup-save').textContent).toBe('Update saved position');
    fireEvent.click(screen.getByTestId('tool-reset'));
    expect(placement()).toBe(OPENING);
    expect(screen.getByTestId('setup-save').textContent).toBe('Save position');
    await saveAs('Opening');
    expect(useSavedPositionsStore.getState().positions.map((p) => p.title)).toEqual(['Opening', 'Study']);
    expect(placement()).toBe(OPENING);
    expect(screen.queryByTestId('save-modal')).toBeNull();
  });

  it('a save that does not reach storage is shown and the dialog stays open', async () => {
    const flush = vi.fn(() => Promise.reject(new Error('disk full')));
    useSavedPositionsStore.setState({ flush });
    renderAt('/board-setup?id=pos-1');
    await settle();
    await saveAs('Study again');
    expect(flush).toHaveBeenCalled();
    expect(screen.getByTestId('save-failed').textContent).toBe('The position could not be stored on this computer — try again.');
    expect(screen.getByTestId('save-modal')).toBeTruthy();
    // trying again updates the same record rather than adding one
    await act(async () => {
      fireEvent.click(screen.getByTestId('modal-primary'));
    });
    await settle();
    expect(useSavedPositionsStore.getState().positions).toHaveLength(1);
  });

  it('trying a failed save with "New group" again makes the group once', async () => {
    useSavedPositionsStore.setState({ flush: vi.fn(() => Promise.reject(new Error('disk full'))) });
    renderAt('/board-setup?id=pos-1');
    await settle();
    fireEvent.click(screen.getByTestId('setup-save'));
    fireEvent.click(await screen.findByTestId('group-pick-new'));
    fireEvent.change(screen.getByTestId('group-pick-new-name'), { target: { value: 'Endgames' } });
    for (let i = 0; i < 2; i++) {
      await act(async () => {
        fireEvent.click(screen.getByTestId('modal-primary'));
      });
      await settle();
      expect(screen.getByTestId('save-failed')).toBeTruthy();
    }
    const { groups, positions } = useSavedPositionsStore.getState();
    expect(groups.map((g) => g.title)).toEqual(['Endgames']);
    expect(positions.map((p) => [p.id, p.groupId])).toEqual([['pos-1', groups[0].id]]);
  });

  const playAndComeBack = async () => {
    fireEvent.click(screen.getByTestId('setup-play'));
    const where = new URL(screen.getByTestId('location').textContent!, 'http://x').pathname;
    fireEvent.click(screen.getByTestId('back'));
    await settle();
    return where;
  };

  it.each([
    ['saved', '/board-setup', true],
    ['not saved', '/board-setup', false],
    ['opened from the saved list', '/board-setup?id=pos-1', false],
  ])('coming back from play, the editor shows the position as it was handed on (%s)', async (_n, path, save) => {
    renderAt(path);
    await settle();
    fireEvent.click(screen.getByTestId('tool-reset'));
    fireEvent.click(screen.getByTestId('tool-flip'));
    if (save) {
      await saveAs('Opening');
      expect(screen.queryByTestId('save-modal')).toBeNull();
    }
    expect(await playAndComeBack()).toBe('/play');
    expect(placement()).toBe(OPENING);
    expect(screen.getByTestId('tool-flip').getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByTestId('setup-save').textContent).toBe(save ? 'Update saved position' : 'Save position');
    // an update rewrites the record that was saved, not a new one
    if (save) {
      await saveAs('Opening 2');
      expect(useSavedPositionsStore.getState().positions.map((p) => p.title)).toEqual(['Opening 2', 'Study']);
    }
  });

  it('coming back from review, the linked position keeps its moves; after an edit it has none', async () => {
    renderAt('/board-setup?id=pos-1');
    await settle();
    expect(await playAndComeBack()).toBe('/game-review');
    expect(placement()).toBe(SAVED_FEN.split(' ')[0]);
    expect(screen.getByTestId('setup-save').textContent).toBe('Update saved position');
    expect(await playAndComeBack()).toBe('/game-review');
    fireEvent.click(screen.getByTestId('tool-erase'));
    fireEvent.click(document.querySelector('[data-square="0,0"]')!); // the rook goes
    expect(placement()).toBe('4k4/9/9/9/9/9/9/9/4A4/4K4');
    expect(await playAndComeBack()).toBe('/play');
    expect(await playAndComeBack()).toBe('/play');
    expect(screen.getByTestId('setup-save').textContent).toBe('Update saved position');
  });

  it('played without edits, a position with moves goes to review with its saved id', async () => {
    renderAt('/board-setup?id=pos-1');
    await settle();
    fireEvent.click(screen.getByTestId('setup-play'));
    const url = new URL(screen.getByTestId('location').textContent!, 'http://x');
    expect(url.pathname).toBe('/game-review');
    expect(Object.fromEntries(url.searchParams)).toEqual({ fen: SAVED_FEN, moves: 'a0a1', title: 'Study', savedId: 'pos-1' });
  });
});
