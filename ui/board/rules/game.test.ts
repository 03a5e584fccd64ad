import { applyFromTo, applyValidatedMove, freshGameState, gameStateFromFen, nextSideToMove, replay, type ReplayMovePair } from './game';
import { INITIAL_FEN, boardToFen } from './fen';
import { type GameState, cloneBoard, initialBoard } from './model';
import { boardWith, sq } from './testBoards';

describe('applying moves', () => {
  it('applyValidatedMove moves in place only when legal', () => {
    const board = initialBoard();
    expect(applyValidatedMove(board, sq('h2'), sq('e2'), 'red')).toEqual({ ok: true, from: sq('h2'), to: sq('e2') });
    expect(board[2][4]).toEqual({ type: 'P', side: 'red' });
    expect(board[2][7]).toBeNull();
    const before = cloneBoard(board);
    expect(applyValidatedMove(board, sq('e2'), sq('e6'), 'red')).toEqual({
      ok: true,
      from: sq('e2'),
      to: sq('e6'),
      captured: { type: 'C', side: 'black' },
    });
    const refused = applyValidatedMove(before, sq('a0'), sq('b1'), 'red');
    expect(refused).toEqual({ ok: false, reason: 'Xe chỉ đi ngang hoặc dọc' });
    expect(before[0][0]).toEqual({ type: 'X', side: 'red' });
  });

  it('applyFromTo trusts the data but not an empty start, an own piece or the edge of the board', () => {
    const board = initialBoard();
    const res = applyFromTo(board, sq('b2'), sq('b9'));
    expect(res).toMatchObject({ ok: true, piece: { type: 'P', side: 'red' }, captured: { type: 'M', side: 'black' } });
    if (res.ok) expect(boardToFen(res.newBoard, 'black')).toBe('rCbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/7C1/9/RNBAKABNR b - - 0 1');
    expect(boardToFen(board, 'red')).toBe(INITIAL_FEN);
    // No rule check: a rook may jump, and it need not be Red's turn.
    expect(applyFromTo(board, sq('a9'), sq('a0')).ok).toBe(true);
    expect(applyFromTo(board, sq('c4'), sq('c5'))).toEqual({ ok: false, reason: 'Không có quân tại (2,4)' });
    expect(applyFromTo(board, sq('a0'), sq('b0'))).toEqual({ ok: false, reason: 'Quân đích cùng bên' });
    expect(applyFromTo(board, sq('a0'), { col: 0, row: 10 })).toEqual({ ok: false, reason: 'Tọa độ đích ngoài bàn' });
  });
});

describe('game states', () => {
  it('starts fresh and from FEN', () => {
    expect(freshGameState()).toEqual({ board: initialBoard(), capturedRed: [], capturedBlack: [], moves: [], sideToMove: 'red' });
    const s = gameStateFromFen('4k4/9/9/9/9/9/9/9/9/4K4 b - - 0 1');
    expect(s.sideToMove).toBe('black');
    expect(s.board[9][4]).toEqual({ type: 'Tg', side: 'black' });
    expect(gameStateFromFen('4k4/9/9/9/9/9/9/9/9/4K4').sideToMove).toBe('red');
    expect(gameStateFromFen('')).toEqual(freshGameState());
    expect(gameStateFromFen(null)).toEqual(freshGameState());
  });

  it('falls back to the initial board with a warning for an unreadable FEN', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    try {
      expect(gameStateFromFen('9/9/9 w')).toEqual(freshGameState());
      expect(warn).toHaveBeenCalledWith('FEN parse lỗi, fallback initial board:', expect.objectContaining({ message: 'FEN không hợp lệ: cần 10 hàng, có 3' }));
    } finally {
      warn.mockRestore();
    }
  });

  it('knows the side to move', () => {
    const s = freshGameState();
    expect(nextSideToMove({ ...s, sideToMove: undefined })).toBe('red');
    expect(nextSideToMove({ ...s, sideToMove: 'black' })).toBe('black');
    const [entry] = replay(s, [{ step: 1, red: 'P2-5', black: null }]);
    expect(nextSideToMove({ ...entry.state, sideToMove: 'red' })).toBe('black');
  });
});

describe('replay', () => {
  it('applies coordinates, keeps captures in order and records the moves', () => {
    const pairs: ReplayMovePair[] = [
      { step: 1, red: 'P2-5', black: 'M8.7', redFromTo: [[7, 2], [4, 2]], blackFromTo: [[7, 9], [6, 7]] },
      { step: 2, red: 'P5.4', black: 'P8.7', redFromTo: [[4, 2], [4, 6]], blackFromTo: [[1, 7], [1, 0]] },
    ];
    const entries = replay(freshGameState(), pairs);
    expect(entries.map((e) => [e.step, e.side, e.notation, e.error])).toEqual([
      [1, 'red', 'P2-5', undefined],
      [1, 'black', 'M8.7', undefined],
      [2, 'red', 'P5.4', undefined],
      [2, 'black', 'P8.7', undefined],
    ]);
    const last = entries[3].state;
    expect(last.capturedBlack).toEqual([{ type: 'C', side: 'black' }]);
    expect(last.capturedRed).toEqual([{ type: 'M', side: 'red' }]);
    expect(last.moves.map((m) => m.notation)).toEqual(['P2-5', 'M8.7', 'P5.4', 'P8.7']);
    expect(last.moves[2]).toEqual({
      side: 'red',
      notation: 'P5.4',
      piece: { type: 'P', side: 'red' },
      from: { col: 4, row: 2 },
      to: { col: 4, row: 6 },
      captured: { type: 'C', side: 'black' },
    });
    expect(last.sideToMove).toBeUndefined();
    expect(nextSideToMove(last)).toBe('red');
    // Earlier states are not changed by later halves.
    expect(entries[0].state.moves).toHaveLength(1);
    expect(entries[1].state.capturedBlack).toEqual([]);
  });

  it('falls back to the notation when the start square of the coordinates is empty', () => {
    const entries = replay(freshGameState(), [{ step: 1, red: 'P2-5(T)', black: null, redFromTo: [[3, 3], [4, 3]] }]);
    expect(entries).toHaveLength(1);
    expect(entries[0].error).toBeUndefined();
    expect(entries[0].move).toMatchObject({ from: { col: 7, row: 2 }, to: { col: 4, row: 2 }, flags: ['check'] });
  });

  it('records an unreadable half with its error and goes on from the unchanged state', () => {
    const start = freshGameState();
    const entries = replay(start, [
      { step: 1, red: 'Q9.9', black: 'M8.7' },
      { step: 2, red: '', black: 'X1.1', redFromTo: [[0, 0], [0, 1]] },
    ]);
    expect(entries.map((e) => e.error ?? null)).toEqual(['Không parse được ký pháp "Q9.9"', null, null]);
    expect(entries[0].state.board).toEqual(initialBoard());
    expect(entries[0].move).toBeUndefined();
    // The red half of step 2 had coordinates but no text: skipped.
    expect(entries[2]).toMatchObject({ step: 2, side: 'black', notation: 'X1.1' });
    expect(entries[2].state.board[8][0]).toEqual({ type: 'X', side: 'black' });
  });

  it('copies the start state and keeps its side to move only without moves', () => {
    const start: GameState = { ...gameStateFromFen('4k4/9/9/9/9/9/9/9/9/3RK4 b - - 0 1') };
    const entries = replay(start, [{ step: 1, red: null, black: 'Tg5-6' }]);
    expect(entries[0].move).toMatchObject({ side: 'black', to: { col: 5, row: 9 } });
    expect(start.moves).toEqual([]);
    const withMoves = { ...entries[0].state, sideToMove: 'red' as const };
    const [next] = replay(withMoves, [{ step: 2, red: 'X6.9', black: null }]);
    expect(next.state.sideToMove).toBeUndefined();
    expect(next.state.moves).toHaveLength(2);
    expect(withMoves.moves).toHaveLength(1);
  });

  it('uses coordinates for a piece the notation would not find', () => {
    const start = { ...freshGameState(), board: boardWith({ e0: 'K', e9: 'k', a4: 'R' }) };
    const [entry] = replay(start, [{ step: 1, red: 'anything', black: null, redFromTo: [[0, 4], [0, 8]] }]);
    expect(entry.error).toBeUndefined();
    expect(entry.move).toMatchObject({ notation: 'anything', to: { col: 0, row: 8 } });
  });
});
