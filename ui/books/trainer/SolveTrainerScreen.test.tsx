import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { vi } from 'vitest';
import { changeLanguage } from '../../shell/i18n';
import { StackScreen } from '../../shell/navigation/stack';
import { readCuc } from '../study';
import { BROKEN_ITEM, SOLVE_ITEM } from './__fixtures__/solveItem';
import { goalKey, SolveTrainerScreen } from './SolveTrainerScreen';
import { useTrainingProgressStore } from './trainingProgress';

beforeAll(async () => {
  await changeLanguage('en');
});

const screenOf = (item: unknown) => (
  <MemoryRouter>
    <StackScreen>
      <SolveTrainerScreen cuc={readCuc(structuredClone(item))} recordKey="vkr:12" />
    </StackScreen>
  </MemoryRouter>
);

function show(item: unknown) {
  return render(screenOf(item));
}

/** One Black move to find, and nothing after it. */
const ONE_MOVE = {
  id: 21,
  title: 'x',
  initialFen: SOLVE_ITEM.initialFen,
  mainline: { label: '', endsAtFigure: 1, moves: [{ step: 1, red: null, black: 'M8.7', blackFromTo: [[1, 9], [2, 7]] }] },
};

describe('solve screen', () => {
  it.each([
    ['a line cut short by a move that cannot be played', BROKEN_ITEM, 'A move of this line cannot be played on the board, so it cannot be trained.'],
    ['an item without moves or choices', { id: 3, title: 'x', mainline: { label: '', endsAtFigure: 0, moves: [] } }, 'This problem has no solution line to drill yet.'],
  ])('%s: only the message, no board, nothing recorded', async (_name, item, text) => {
    show(item);
    await act(async () => undefined);
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByTestId('solve-board-slot')).toBeNull();
    expect(screen.queryByTestId('solve-reveal')).toBeNull();
    expect(useTrainingProgressStore.getState().records).toEqual({});
  });

  it('a trainable item: the goal banner with the user turn, the reveal enabled, Black played', async () => {
    show(SOLVE_ITEM);
    await act(async () => undefined);
    expect(screen.getByTestId('solve-banner').textContent).toBe('Find the book’s moves · your move');
    expect((screen.getByTestId('solve-reveal') as HTMLButtonElement).disabled).toBe(false);
    expect(screen.getByTestId('solve-side-black').getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByTestId('solve-side-red').getAttribute('aria-pressed')).toBe('false');
  });

  it('paging from an item that shows a message to a trainable one draws the board', async () => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ width: 600, height: 600 } as DOMRect);
    const view = show(BROKEN_ITEM);
    await act(async () => undefined);
    expect(screen.queryByTestId('solve-board')).toBeNull();
    view.rerender(screenOf(SOLVE_ITEM));
    await act(async () => undefined);
    expect(screen.getByTestId('solve-board')).toBeTruthy();
    vi.restoreAllMocks();
  });

  it('a line played out by revealing its move is not solved: no "Solved!", nothing recorded', async () => {
    useTrainingProgressStore.setState({ records: {} });
    show(ONE_MOVE);
    await act(async () => undefined);
    expect(screen.getByTestId('solve-mistakes').style.visibility).toBe('hidden'); // its place is kept
    fireEvent.click(screen.getByTestId('solve-reveal'));
    await act(async () => undefined);
    expect(screen.getByTestId('solve-trainer').getAttribute('data-status')).toBe('solved');
    expect(screen.getByTestId('solve-banner').textContent).toBe('End of the line, reached with help. Try it again without showing moves.');
    expect(useTrainingProgressStore.getState().records).toEqual({});
  });

  it.each([
    ['red-wins', 'solve.goalRedWin'],
    ['black-advantage', 'solve.goalBlackAdv'],
    ['draw', 'solve.goalFollow'],
    ['toString', 'solve.goalFollow'],
    [undefined, 'solve.goalFollow'],
  ])('goal of result %s: %s', (result, key) => {
    expect(goalKey(result)).toBe(key);
  });
});
