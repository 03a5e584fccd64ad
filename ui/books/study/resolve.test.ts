import { describe, expect, it } from 'vitest';
import { boardToPlacement, INITIAL_FEN } from '../../board/rules/fen';
import { FORK_ITEM } from './__fixtures__/forkItem';
import { readCuc, type Cuc } from './cuc';
import { footnoteFrame as fn, mainFrame, methodFrame, variantFrame as va, type FrameStack, type ViewFrame } from './frames';
import { countHalfMoves, halfMovesBefore, resolveStack, stateAt, truncateMovesAtBranchFootnotes, tryResolve } from './resolve';

const item = (): Cuc => readCuc(structuredClone(FORK_ITEM));
const placement = (fen: string) => fen.split(' ')[0];
const M = mainFrame();

describe('resolveStack failures', () => {
  it.each<[string, ViewFrame[], string]>([
    ['empty stack', [], 'Stack rỗng'],
    ['footnote first', [fn(1)], 'Frame đầu phải là main hoặc method'],
    ['unknown method', [methodFrame(9)], 'Không tìm thấy Cách 9'],
    ['method id of another type', [methodFrame('1')], 'Không tìm thấy Cách 1'],
    ['variant after main', [M, va('A')], 'Variant frame không theo sau footnote'],
    ['variant after a plain footnote', [M, fn('1'), va('A')], 'Frame type không hợp lệ ở vị trí 2: variant'],
    ['second main frame', [M, M], 'Frame type không hợp lệ ở vị trí 1: main'],
    ['unknown footnote', [M, fn(7)], 'Không tìm thấy footnote 7'],
    ['unknown variant', [M, fn(1), va('Z')], 'Không tìm thấy variant Z'],
  ])('%s', (_name, stack, message) => {
    expect(() => resolveStack(item(), 0, stack)).toThrow(message);
  });
});

describe('start positions', () => {
  const after = (moves: [[number, number], [number, number]][], fen = INITIAL_FEN) => {
    const cuc = readCuc({ id: 1, title: '', initialFen: fen, mainline: { moves: [] } });
    const board = resolveStack(cuc, 0, [M]).startState.board.map((r) => [...r]);
    for (const [[fc, fr], [tc, tr]] of moves) {
      board[tr][tc] = board[fr][fc];
      board[fr][fc] = null;
    }
    return boardToPlacement(board);
  };
  const P1: [[number, number], [number, number]][] = [[[7, 2], [4, 2]], [[7, 9], [6, 7]]];
  const P2: typeof P1 = [[[7, 0], [6, 2]], [[8, 9], [8, 8]]];
  const R3: typeof P1 = [[[8, 0], [7, 0]]];
  const P3B: typeof P1 = [[[1, 9], [2, 7]]];
  const P4: typeof P1 = [[[1, 2], [3, 2]], [[0, 9], [0, 8]]];

  it.each<[string, FrameStack, string]>([
    ['main line: the initial position', [M], after([])],
    ['black-side footnote: after Red half of its pair', [M, fn(1)], after([...P1, ...P2, ...R3])],
    ['variant of it: the same start', [M, fn(1), va('B')], after([...P1, ...P2, ...R3])],
    ['footnote without side: before its pair', [M, fn('1')], after([...P1, ...P2])],
    ['method: after the whole main line, uncut', [methodFrame(1)], after([...P1, ...P2, ...R3, ...P3B, ...P4])],
  ])('%s', (_name, stack, expected) => {
    expect(boardToPlacement(resolveStack(item(), 0, stack).startState.board)).toBe(expected);
  });

  it.each([
    ['absent', undefined],
    ['unreadable', 'not a fen'],
    ['blank', '  '],
  ])('an item whose FEN is %s starts from the initial position with Red to move', (_n, fen) => {
    const cuc = readCuc({ id: 1, title: '', ...(fen !== undefined ? { initialFen: fen } : {}), mainline: { moves: [] } });
    const start = resolveStack(cuc, 0, [M]).startState;
    expect(boardToPlacement(start.board)).toBe(placement(INITIAL_FEN));
    expect(start.sideToMove).toBe('red');
  });

  it('a footnote with side "red" or none starts after the pair before; "black" after Red half of its pair', () => {
    const moves = readCuc(structuredClone(FORK_ITEM)).mainline.moves;
    const start = resolveStack(item(), 0, [M]).startState;
    const red = stateAt(start, moves, 3, 'red');
    const none = stateAt(start, moves, 3);
    const black = stateAt(start, moves, 3, 'black');
    expect(red.moves.map((m) => m.notation)).toEqual(['P2-5', 'M8.7', 'M2.3', 'X9.1']);
    expect(none.moves).toEqual(red.moves);
    expect(black.moves.map((m) => m.notation)).toEqual(['P2-5', 'M8.7', 'M2.3', 'X9.1', 'X1-2']);
    expect(halfMovesBefore(moves, 3, 'black')).toBe(5);
    expect(halfMovesBefore(moves, 3)).toBe(4);
  });
});

describe('lines', () => {
  it.each<[string, FrameStack, number, number]>([
    // stack, pairs kept, half-moves
    ['main line cut after its last branch point', [M], 3, 6],
    ['choosing point: an empty line', [M, fn(1)], 0, 0],
    ['variant A', [M, fn(1), va('A')], 2, 3],
    ['plain footnote "1"', [M, fn('1')], 1, 2],
    ['method 1 cut after its fork', [methodFrame(1)], 1, 2],
    ['method 2', [methodFrame(2)], 1, 2],
  ])('%s', (_name, stack, pairs, halves) => {
    const line = resolveStack(item(), 0, stack);
    expect(line.moves.length).toBe(pairs);
    expect(countHalfMoves(line.moves)).toBe(halves);
  });

  it('cuts nothing when no footnote is playable', () => {
    const moves = item().mainline.moves;
    expect(truncateMovesAtBranchFootnotes(moves, [{ id: 1, atStep: 3 }, { id: '1', atStep: 3, moves: [] }])).toBe(moves);
  });

  it('footnote ids "1" and 1 resolve to different lines, in either order', () => {
    for (const order of [[fn(1), fn('1')], [fn('1'), fn(1)]]) {
      const cuc = item();
      const lines = order.map((f) => resolveStack(cuc, 0, [M, f]));
      const byId = new Map(order.map((f, i) => [f, lines[i]]));
      expect(countHalfMoves(byId.get(order.find((f) => f.type === 'footnote' && f.footnoteId === 1)!)!.moves)).toBe(0);
      expect(countHalfMoves(byId.get(order.find((f) => f.type === 'footnote' && f.footnoteId === '1')!)!.moves)).toBe(2);
    }
  });

  it('keeps one resolution per item object and stack', () => {
    const cuc = item();
    expect(resolveStack(cuc, 0, [M, fn(1), va('A')])).toBe(resolveStack(cuc, 0, [M, fn(1), va('A')]));
    expect(resolveStack(item(), 0, [M])).not.toBe(resolveStack(cuc, 0, [M]));
  });

  it('uses the first alternative game when the item has several', () => {
    const cuc = readCuc({
      id: 3,
      title: '',
      mainline: { moves: [] },
      cuoc: [
        { mainline: { moves: [{ step: 1, red: 'P2-5', redFromTo: [[7, 2], [4, 2]], black: null }] } },
        { mainline: { moves: [] } },
      ],
    });
    expect(countHalfMoves(resolveStack(cuc, 0, [M]).moves)).toBe(1);
    expect(countHalfMoves(resolveStack(cuc, 9, [M]).moves)).toBe(0);
    expect(tryResolve(cuc, 0, [methodFrame(1)])).toBeNull();
  });
});
