import { act, fireEvent, render, within } from '@testing-library/react';
import { BoardSkinPicker } from './BoardSkinPicker';
import { useBoardSkinStore } from './skinStore';

const tracked = vi.hoisted(() => [] as [string, string, string][]);
vi.mock('../../shell/remote/analytics', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  // with the choice stored at the moment of logging
  trackPreferenceChange: (kind: string, value: string) => {
    const s = useBoardSkinStore.getState();
    tracked.push([kind, value, kind === 'board_skin' ? s.boardSkin : s.pieceSkin]);
  },
}));

beforeEach(() => {
  tracked.length = 0;
  act(() => {
    useBoardSkinStore.setState({ boardSkin: 'pc-board-2', pieceSkin: 'pc-piece-10' });
  });
});

describe('skin picker', () => {
  it('offers every skin as a numbered radio button with the stored choice checked', () => {
    const { getAllByRole } = render(<BoardSkinPicker />);
    const [boards, pieces] = getAllByRole('radiogroup');
    const boardOptions = within(boards).getAllByRole('radio');
    expect(boardOptions).toHaveLength(37);
    expect(boardOptions[24].getAttribute('aria-label')).toBe('Style 25'); // pc-board-26
    expect(boardOptions[1].getAttribute('aria-checked')).toBe('true');
    expect(boardOptions.filter((o) => o.getAttribute('aria-checked') === 'true')).toHaveLength(1);
    const pieceOptions = within(pieces).getAllByRole('radio');
    expect(pieceOptions).toHaveLength(24);
    expect(pieceOptions[9].getAttribute('aria-checked')).toBe('true');
    // each piece option shows the two kings
    expect(pieceOptions[0].querySelectorAll('img')).toHaveLength(2);
    expect(pieceOptions[0].querySelectorAll('img')[0].getAttribute('src')).toContain('red_king');
  });

  it('shows the small pictures only, never the full skin images', () => {
    const { container } = render(<BoardSkinPicker />);
    const sources = [...container.querySelectorAll('img')].map((img) => img.getAttribute('src') ?? '');
    expect(sources).toHaveLength(37 + 24 * 2);
    expect(sources.filter((src) => !src.includes('skin-thumbnails/'))).toEqual([]);
    expect(new Set(sources).size).toBe(sources.length);
  });

  it('logs the change before storing it, and ignores a press on the current choice', () => {
    const { getAllByRole } = render(<BoardSkinPicker />);
    const [boards, pieces] = getAllByRole('radiogroup');
    fireEvent.click(within(boards).getAllByRole('radio')[1]); // already chosen
    expect(tracked).toEqual([]);
    fireEvent.click(within(boards).getAllByRole('radio')[36]);
    fireEvent.click(within(pieces).getAllByRole('radio')[21]);
    expect(tracked).toEqual([
      ['board_skin', 'shark-dark-wood', 'pc-board-2'],
      ['piece_skin', 'engraved-wood', 'pc-piece-10'],
    ]);
    expect(useBoardSkinStore.getState()).toMatchObject({ boardSkin: 'shark-dark-wood', pieceSkin: 'engraved-wood' });
    expect(within(boards).getAllByRole('radio')[36].getAttribute('aria-checked')).toBe('true');
  });
});
