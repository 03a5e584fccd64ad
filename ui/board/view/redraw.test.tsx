import { render } from '@testing-library/react';
import { initialBoard, type Board } from '../rules/model';
import { XiangqiBoard } from './XiangqiBoard';

const drawn = vi.hoisted(() => [] as string[]);
vi.mock('../skins/PieceGlyph', () => ({
  PieceGlyph: ({ type, side }: { type: string; side: string }) => {
    drawn.push(`${side}:${type}`);
    return null;
  },
  nativeOnlyA11yProps: () => ({}),
}));

function moved(board: Board, from: [number, number], to: [number, number]): Board {
  const next = board.map((row) => row.slice());
  next[to[1]][to[0]] = next[from[1]][from[0]];
  next[from[1]][from[0]] = null;
  return next;
}

describe('redrawing', () => {
  it('a move redraws only the moved piece; unchanged inputs redraw nothing', () => {
    const b0 = initialBoard();
    const { rerender } = render(<XiangqiBoard board={b0} size={450} />);
    expect(drawn).toHaveLength(32);
    drawn.length = 0;
    // the same inputs again (absent lists stay the same shared empty lists)
    rerender(<XiangqiBoard board={b0} size={450} />);
    expect(drawn).toEqual([]);
    // cannon h2-e2: one piece drawn anew
    const b1 = moved(b0, [7, 2], [4, 2]);
    rerender(<XiangqiBoard board={b1} size={450} />);
    expect(drawn).toEqual(['red:P']);
    drawn.length = 0;
    // Black's cannon takes the horse on b0: only the capturing piece is drawn anew
    const b2 = moved(b1, [1, 7], [1, 0]);
    rerender(<XiangqiBoard board={b2} size={450} />);
    expect(drawn).toEqual(['black:P']);
    drawn.length = 0;
    // a new size redraws every piece
    rerender(<XiangqiBoard board={b2} size={360} />);
    expect(drawn).toHaveLength(31);
  });
});
