import { act, fireEvent, render } from '@testing-library/react';
import { boardFromFen } from '../rules/fen';
import { initialBoard, type Coord, type GameMove } from '../rules/model';
import { useBoardSkinStore } from '../skins/skinStore';
import { pieceDiscSize } from '../geometry';
import { XiangqiBoard, boardInputModes } from './XiangqiBoard';
import { setBoardThemeModeOverride } from '../shellDeps';
import { placeChoiceArrows } from './ChoiceArrows';
import { squarePoints } from '../geometry';
import { arrowGeometry } from './arrow';
import { formatChoiceArrowLabel } from './labels';

const SIZE = 450; // cell 50, padding 25
const sq = (col: number, row: number): Coord => ({ col, row });

function markers(root: HTMLElement, kind: string) {
  return Array.from(root.querySelectorAll<HTMLElement>(`[data-marker="${kind}"]`));
}
function centre(el: HTMLElement) {
  return { x: parseFloat(el.style.left) + parseFloat(el.style.width) / 2, y: parseFloat(el.style.top) + parseFloat(el.style.height) / 2 };
}

afterEach(() => {
  act(() => {
    useBoardSkinStore.setState({ boardSkin: 'pc-board-2', pieceSkin: 'pc-piece-10' });
  });
});

describe('board view', () => {
  it('draws 32 pieces of the initial position at their intersections, turned with the board', () => {
    const { container, rerender } = render(<XiangqiBoard board={initialBoard()} size={SIZE} />);
    const pieces = container.querySelectorAll<HTMLElement>('[data-square-piece]');
    expect(pieces).toHaveLength(32);
    const redKing = container.querySelector<HTMLElement>('[data-square-piece="red:Tg"]')!;
    expect(centre(redKing)).toEqual({ x: 225, y: 475 });
    rerender(<XiangqiBoard board={initialBoard()} size={SIZE} flipped />);
    expect(centre(container.querySelector<HTMLElement>('[data-square-piece="red:Tg"]')!)).toEqual({ x: 225, y: 25 });
    const rook = container.querySelectorAll<HTMLElement>('[data-square-piece="red:X"]');
    expect(rook).toHaveLength(2);
  });

  it.each([
    ['pc-board-2', undefined, 'Brenquist'],
    ['pc-board-1', undefined, null],
    ['pc-board-1', 'Thinking', 'Thinking'],
    ['pc-board-25', undefined, 'Brenquist'], // unknown id: the default skin, which has no inscription
  ])('skin %s with river label %s shows river text %s', (skin, label, want) => {
    act(() => {
      useBoardSkinStore.setState({ boardSkin: skin });
    });
    const { queryByTestId, container } = render(<XiangqiBoard board={initialBoard()} size={SIZE} riverLabel={label} />);
    expect(queryByTestId('board-river-text')?.textContent ?? null).toBe(want);
    expect(container.querySelector('[data-board-skin]')!.getAttribute('data-board-skin')).toBe(skin === 'pc-board-25' ? 'pc-board-2' : skin);
  });

  // [mode, frame behind the skin, river colour, river opacity, skin filter]
  it.each([
    ['light', '#8a5524', '#5a3814', 0.6, ''],
    ['dark', '#5a3418', '#e8d4a8', 0.58, 'brightness(0.82)'],
  ] as const)('in the %s theme the frame, river text and skin follow the palette', (mode, frame, line, opacity, filter) => {
    setBoardThemeModeOverride(mode);
    try {
      const lastMove: GameMove = { side: 'red', notation: 'P2.5', piece: { type: 'P', side: 'red' }, from: sq(1, 2), to: sq(4, 2) };
      const { container, getByTestId } = render(<XiangqiBoard board={initialBoard()} size={SIZE} lastMove={lastMove} />);
      const root = container.firstElementChild as HTMLElement;
      expect(root.style.background).toBe(frame);
      const river = getByTestId('board-river-text').firstElementChild as HTMLElement;
      expect(river.style.color).toBe(line);
      expect(parseFloat(river.style.opacity)).toBeCloseTo(opacity, 9);
      expect(container.querySelector<HTMLElement>('[data-board-skin]')!.style.filter).toBe(filter);
      // the move colours are the same in both modes
      expect(markers(container, 'last-from')[0].style.border).toContain('#c4352b');
    } finally {
      setBoardThemeModeOverride(null);
    }
  });

  it('rings a selected piece only, dots empty targets and rings occupied ones', () => {
    const board = initialBoard();
    const { container, rerender } = render(
      <XiangqiBoard
        board={board}
        size={SIZE}
        selectedSquare={sq(1, 2)}
        legalTargetSquares={[sq(1, 4), sq(1, 9), sq(4, 4)]}
      />,
    );
    const sel = markers(container, 'selection');
    expect(sel).toHaveLength(1);
    expect(parseFloat(sel[0].style.width)).toBeCloseTo(pieceDiscSize(56) + 5, 9);
    expect(sel[0].style.border).toContain('2.5px');
    expect(markers(container, 'target')).toHaveLength(2);
    const cap = markers(container, 'capture');
    expect(cap).toHaveLength(1);
    expect(centre(cap[0])).toEqual({ x: 75, y: 25 });
    rerender(<XiangqiBoard board={board} size={SIZE} selectedSquare={sq(4, 4)} />);
    expect(markers(container, 'selection')).toHaveLength(0);
  });

  it('draws marked squares and the last move ring and arrow', () => {
    const lastMove: GameMove = {
      side: 'black',
      notation: 'P2.5',
      piece: { type: 'P', side: 'black' },
      from: sq(1, 7),
      to: sq(4, 7),
    };
    const { container } = render(
      <XiangqiBoard board={initialBoard()} size={SIZE} lastMove={lastMove} threatMarkedSquares={[sq(0, 0), sq(8, 9)]} />,
    );
    expect(markers(container, 'marked')).toHaveLength(2);
    const ring = markers(container, 'last-from');
    expect(ring).toHaveLength(1);
    expect(ring[0].style.opacity).toBe('0.2');
    expect(container.querySelectorAll('[data-arrow="normal"]')).toHaveLength(1);
  });

  it('flashes the check ring and banner for one second, once per checked king', () => {
    vi.useFakeTimers();
    try {
      const board = boardFromFen('4k4/9/4R4/9/9/9/9/9/9/3K5 b');
      const { queryByTestId, container, rerender } = render(<XiangqiBoard board={board} size={SIZE} checkKingSquare={sq(4, 9)} />);
      expect(queryByTestId('board-check-banner')).not.toBeNull();
      expect(markers(container, 'check-outer')).toHaveLength(1);
      act(() => void vi.advanceTimersByTime(999));
      expect(queryByTestId('board-check-banner')).not.toBeNull();
      act(() => void vi.advanceTimersByTime(1));
      expect(queryByTestId('board-check-banner')).toBeNull();
      // the same checked square and side: no new flash
      rerender(<XiangqiBoard board={boardFromFen('4k4/9/4R4/9/9/9/9/9/9/3K5 b')} size={SIZE} checkKingSquare={sq(4, 9)} />);
      expect(queryByTestId('board-check-banner')).toBeNull();
      // a victory hides a running flash at once
      rerender(<XiangqiBoard board={board} size={SIZE} checkKingSquare={sq(4, 9)} lastMove={null} victoryWinner={null} riverLabel="x" />);
      const b2 = boardFromFen('3k5/9/3R5/9/9/9/9/9/9/4K4 b');
      rerender(<XiangqiBoard board={b2} size={SIZE} checkKingSquare={sq(3, 9)} />);
      expect(queryByTestId('board-check-banner')).not.toBeNull();
      rerender(<XiangqiBoard board={b2} size={SIZE} checkKingSquare={sq(3, 9)} victoryWinner="red" />);
      expect(queryByTestId('board-check-banner')).toBeNull();
      expect(markers(container, 'check-outer')).toHaveLength(0);
      // no piece on the square: no flash
      rerender(<XiangqiBoard board={b2} size={SIZE} checkKingSquare={sq(0, 0)} />);
      expect(queryByTestId('board-check-banner')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('reports clicks as squares in click mode, whatever the orientation', () => {
    const got: Coord[] = [];
    const { getByTestId, rerender } = render(
      <XiangqiBoard board={initialBoard()} size={SIZE} interactive onSquarePress={(c) => got.push(c)} />,
    );
    const layer = getByTestId('board-click-layer');
    // happy-dom lays nothing out: the layer's box starts at 0, 0
    fireEvent.click(layer, { clientX: 26, clientY: 474 });
    fireEvent.click(layer, { clientX: 50, clientY: 50 }); // halfway: lower screen indices
    rerender(<XiangqiBoard board={initialBoard()} size={SIZE} interactive flipped onSquarePress={(c) => got.push(c)} />);
    fireEvent.click(getByTestId('board-click-layer'), { clientX: 26, clientY: 474 });
    expect(got).toEqual([sq(0, 0), sq(0, 9), sq(8, 9)]);
  });

  it('names every square for assistive technology', () => {
    const { getByTestId, getByRole } = render(
      <XiangqiBoard
        board={initialBoard()}
        size={SIZE}
        interactive
        onSquarePress={() => undefined}
        selectedSquare={sq(4, 0)}
        legalTargetSquares={[sq(4, 1)]}
      />,
    );
    const layer = getByTestId('board-click-layer');
    expect(layer.querySelectorAll('button')).toHaveLength(90);
    expect(layer.querySelector('[data-square="4,0"]')!.getAttribute('aria-label')).toBe('Red King, file 5, rank 10, selected');
    expect(layer.querySelector('[data-square="4,1"]')!.getAttribute('aria-label')).toBe('Empty square, file 5, rank 9, legal move');
    expect(layer.querySelector('[data-square="0,9"]')!.getAttribute('aria-label')).toBe('Black Rook, file 1, rank 1');
    expect(getByRole('img', { name: 'Xiangqi board' }).getAttribute('aria-description')).toBe(
      'Tap a piece, then tap a destination square to move',
    );
  });

  it('shows the victory overlay, hides it on a click until the next victory, and drops the sketch layer', () => {
    const noop = () => undefined;
    const props = {
      board: initialBoard(),
      size: SIZE,
      onSquarePress: noop,
      onSketchPreview: noop,
      onSketchCommit: noop,
    };
    const { queryByTestId, getByTestId, rerender } = render(<XiangqiBoard {...props} />);
    expect(queryByTestId('board-sketch-layer')).not.toBeNull();
    rerender(<XiangqiBoard {...props} victoryWinner="black" />);
    expect(queryByTestId('board-sketch-layer')).toBeNull();
    expect(getByTestId('board-victory').getAttribute('aria-label')).toBe('Black wins — Checkmate · 將死');
    fireEvent.click(getByTestId('board-victory'));
    expect(queryByTestId('board-victory')).toBeNull();
    rerender(<XiangqiBoard {...props} victoryWinner="black" />);
    expect(queryByTestId('board-victory')).toBeNull();
    rerender(<XiangqiBoard {...props} victoryWinner={null} />);
    rerender(<XiangqiBoard {...props} victoryWinner="red" />);
    expect(getByTestId('board-victory').getAttribute('aria-label')).toContain('Red wins');
  });

  it('makes choice arrows clickable only with onChoicePress, naming them by label or index', () => {
    const chosen: number[] = [];
    const arrows = [
      { move: { from: sq(1, 2), to: sq(4, 2) }, label: 'A' },
      { move: { from: sq(7, 2), to: sq(4, 2) } },
      { move: { from: sq(1, 0), to: sq(2, 2) }, label: 'Cách 2', studied: true },
    ];
    const { container, getByLabelText, rerender } = render(
      <XiangqiBoard board={initialBoard()} size={SIZE} choiceArrows={arrows} onChoicePress={(i) => chosen.push(i)} />,
    );
    fireEvent.click(getByLabelText('Choose branch 1'));
    fireEvent.click(getByLabelText('Choose branch 2'));
    fireEvent.click(getByLabelText('Choose branch Var. 2'));
    expect(chosen).toEqual([0, 1, 2]);
    const labels = Array.from(container.querySelectorAll('[data-choice-label]')).map((l) => l.textContent);
    expect(labels).toEqual(['1', '✓ Var. 2']);
    rerender(<XiangqiBoard board={initialBoard()} size={SIZE} choiceArrows={arrows} />);
    expect(container.querySelectorAll('[data-choice-index]')).toHaveLength(0);
  });

  it('draws sketches with numbered badges and the preview with the next number', () => {
    const { container } = render(
      <XiangqiBoard
        board={initialBoard()}
        size={SIZE}
        userSketches={[
          { from: sq(0, 3), to: sq(0, 4) },
          { from: sq(2, 3), to: sq(2, 4) },
        ]}
        sketchPreview={{ from: sq(2, 4), to: sq(2, 6) }}
      />,
    );
    const badges = Array.from(container.querySelectorAll<HTMLElement>('[data-sketch-badge]'));
    expect(badges.map((b) => b.textContent)).toEqual(['1', '2', '3']);
    expect(badges[1].style.border).toContain('2.5px');
    expect(badges[0].style.border).toBe('');
    expect(container.querySelectorAll('[data-arrow="sketch"]')).toHaveLength(3);
  });
});

describe('input modes', () => {
  const f = () => undefined;
  it.each([
    ['click mode', { interactive: true, onSquarePress: f }, { clickLayer: true, sketchMode: false, sketchLayer: false }],
    ['not interactive', { onSquarePress: f }, { clickLayer: false, sketchMode: false, sketchLayer: false }],
    [
      'sketch mode',
      { onSquarePress: f, onSketchPreview: f, onSketchCommit: f },
      { clickLayer: false, sketchMode: true, sketchLayer: true },
    ],
    ['drawing only', { onSketchPreview: f, onSketchCommit: f }, { clickLayer: false, sketchMode: false, sketchLayer: true }],
    [
      'click mode with something to clear',
      { interactive: true, onSquarePress: f, onSketchClearAll: f, markCount: 1 },
      { clickLayer: true, sketchMode: false, sketchLayer: true },
    ],
    ['clear with nothing to clear', { onSketchClearAll: f }, { clickLayer: false, sketchMode: false, sketchLayer: false }],
    [
      'victory',
      { onSquarePress: f, onSketchPreview: f, onSketchCommit: f, victory: true },
      { clickLayer: false, sketchMode: true, sketchLayer: false },
    ],
  ])('%s', (_n, p, want) => {
    expect(boardInputModes({ sketchCount: 0, markCount: 0, victory: false, ...p })).toMatchObject(want);
  });
});

describe('arrows', () => {
  it('trims both ends by 0.95 of half a piece and points the head strokes back at 150 degrees', () => {
    const g = arrowGeometry(0, 0, 100, 0, 40, 'hint')!;
    expect(g.shaft).toEqual({ x: 19, y: 0, length: 62, angle: 0 });
    expect(g.thickness).toBe(3.75);
    expect(g.heads.map((h) => h.angle)).toEqual([150, -150]);
    expect(g.heads[0].length).toBeCloseTo(12.8, 9);
    const s = arrowGeometry(0, 0, 0, 100, 40, 'sketch', false)!;
    expect(s.shaft).toMatchObject({ x: 0, y: 0, length: 81, angle: 90 });
    expect(s.thickness).toBe(5.75);
    expect(arrowGeometry(0, 0, 0.5, 0.5, 40, 'normal')).toBeNull();
  });

  it.each([
    [2, [-0.07, 0.0385, 0.07, -0.0385]],
    [3, [-0.14, 0.077, 0, 0, 0.14, -0.077]],
  ])('spreads %s arrows of the same move sideways', (n, shifts) => {
    const cell = 50;
    const P = squarePoints(25, cell, false, false);
    const arrows = Array.from({ length: n }, () => ({ move: { from: sq(1, 2), to: sq(4, 2) } }));
    const placed = placeChoiceArrows(arrows, P, cell, 56);
    const got = placed.flatMap((p) => [(p.x1 - P.x(1)) / cell, (p.y1 - P.y(2)) / cell]);
    got.forEach((v, i) => expect(v).toBeCloseTo(shifts[i], 9));
  });

  it.each([
    ['A', '1'],
    ['z', '26'],
    ['Cách 3', 'Var. 3'],
    ['Cách12', 'Var. 12'],
    ['AB', 'AB'],
    ['Cách', 'Cách'],
  ])('choice label %j reads %j', (label, want) => {
    expect(formatChoiceArrowLabel(label)).toBe(want);
  });
});
