import { act, renderHook } from '@testing-library/react';
import type { Coord } from '../../board/rules/model';
import { FORK_ITEM } from '../study/__fixtures__/forkItem';
import { footnoteFrame, methodFrame, readCuc, variantFrame, MAIN_STACK, type FrameStack } from '../study';
import {
  buildSolutionLine,
  humanSidesForFirstMover,
  toggleSolveHumanSide,
  trainerBranchChoices,
  trainerForkReturn,
  type HumanSides,
  type SolutionLine,
} from './solutionLine';
import { SYSTEM_MOVE_MS } from './trainer';
import { useSolveTrainer } from './useSolveTrainer';
import type { SolveOutcome } from './srs';
import { BROKEN_ITEM, SOLVE_ITEM } from './__fixtures__/solveItem';

const item = readCuc(structuredClone(FORK_ITEM));
const VARIANT_A: FrameStack = [...MAIN_STACK, footnoteFrame(1), variantFrame('A')];
const sq = (col: number, row: number): Coord => ({ col, row });

function line(stack: FrameStack): SolutionLine {
  const l = buildSolutionLine(item, 0, stack);
  if (!l) throw new Error('no line');
  return l;
}

interface Props {
  line: SolutionLine | null;
  sides: HumanSides;
  branches: boolean;
  atEnd: boolean;
}

function mount(initial: Partial<Props> & { line: SolutionLine | null }) {
  const solved: SolveOutcome[] = [];
  const props: Props = { sides: humanSidesForFirstMover(initial.line?.solverSide ?? 'red'), branches: false, atEnd: false, ...initial };
  const hook = renderHook((p: Props) => useSolveTrainer(p.line, (o) => solved.push(o), p.sides, p.branches, p.atEnd), { initialProps: props });
  const t = () => hook.result.current;
  const move = (from: Coord, to: Coord) => {
    act(() => t().onSquarePress(from));
    act(() => t().onSquarePress(to));
  };
  const wait = (ms = SYSTEM_MOVE_MS) => act(() => void vi.advanceTimersByTime(ms));
  return { hook, t, move, wait, solved };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('solution line', () => {
  it('the main line: six half-moves from the start, Red solving, cut after its last branch point', () => {
    const l = line(MAIN_STACK);
    expect(l.solverSide).toBe('red');
    expect(l.halfMoves.map((h) => h.notation)).toEqual(['P2-5', 'M8.7', 'M2.3', 'X9.1', 'X1-2', 'M2.3']);
    expect(l.brokenAt).toBeUndefined();
    expect(buildSolutionLine(item, 0, [...MAIN_STACK, footnoteFrame(9)])).toBeNull();
  });

  it('a line starting with Black: Black solves and the start position has Black to move', () => {
    const l = line(VARIANT_A);
    expect(l.solverSide).toBe('black');
    expect(l.startState.sideToMove).toBe('black');
    expect(humanSidesForFirstMover(l.solverSide)).toEqual({ red: false, black: true });
  });

  it('a half-move that cannot be replayed ends the line and marks it broken', () => {
    const broken = readCuc({
      id: 1,
      title: 't',
      mainline: { label: '', endsAtFigure: 0, moves: [{ step: 1, red: 'P2-5', redFromTo: [[7, 2], [4, 2]], black: 'Q9-9' }, { step: 2, red: 'P5.4' }] },
    });
    const l = buildSolutionLine(broken, 0)!;
    expect(l.halfMoves).toHaveLength(1);
    expect(l.brokenAt).toBe(1);
  });

  it.each([
    // [stack, choices at its end, fork return]
    ['main', MAIN_STACK, ['A', 'B', '1', 'Cách 1', 'Cách 2'], null],
    ['variant A', VARIANT_A, [], MAIN_STACK],
    ['footnote "1"', [...MAIN_STACK, footnoteFrame('1')], [], MAIN_STACK],
    ['method 1', [methodFrame(1)], ['1', '2'], MAIN_STACK],
    ['method 1, variant 2', [methodFrame(1), footnoteFrame('m'), variantFrame('2')], [], [methodFrame(1)]],
    ['choosing point of footnote 1', [...MAIN_STACK, footnoteFrame(1)], ['A', 'B'], MAIN_STACK],
  ] as [string, FrameStack, string[], FrameStack | null][])('%s: choices and fork return', (_name, stack, labels, back) => {
    expect(trainerBranchChoices(item, 0, stack).map((c) => c.label)).toEqual(labels);
    expect(trainerForkReturn(item, 0, stack)).toEqual(back);
  });

  it('toggling sides never leaves both off', () => {
    expect(toggleSolveHumanSide({ red: true, black: false }, 'red')).toEqual({ red: true, black: false });
    expect(toggleSolveHumanSide({ red: true, black: false }, 'black')).toEqual({ red: true, black: true });
    expect(toggleSolveHumanSide({ red: true, black: true }, 'red')).toEqual({ red: false, black: true });
  });
});

describe('trainer', () => {
  const solveItem = readCuc(structuredClone(SOLVE_ITEM));
  const MAIN = buildSolutionLine(solveItem, 0)!;
  const A = buildSolutionLine(solveItem, 0, [...MAIN_STACK, footnoteFrame(1), variantFrame('A')])!;

  it('the fixture: Black solves the main line, which ends at a fork; variant A ends the problem', () => {
    expect(MAIN.solverSide).toBe('black');
    expect(MAIN.halfMoves).toHaveLength(5);
    expect(trainerBranchChoices(solveItem, 0, MAIN_STACK).map((c) => c.label)).toEqual(['A', 'B']);
    expect(A.result).toBe('red-advantage');
    expect(buildSolutionLine(readCuc(structuredClone(BROKEN_ITEM)), 0)!.brokenAt).toBe(1);
  });

  it('the user plays Black on a line that starts with Black; Red replies 350 ms later; a check marks the king', () => {
    const { t, move, wait, solved } = mount({ line: MAIN, branches: true });
    expect(t().currentSide).toBe('black');
    expect(t().isSolverTurn).toBe(true);
    move(sq(1, 9), sq(2, 7));
    expect(t().progress).toEqual({ ply: 1, total: 5 });
    expect(t().isSolverTurn).toBe(false);
    wait(SYSTEM_MOVE_MS - 1);
    expect(t().progress.ply).toBe(1);
    wait(1);
    expect(t().progress.ply).toBe(2);
    expect(t().lastMove?.notation).toBe('X1.2');
    move(sq(0, 6), sq(0, 5));
    wait();
    expect(t().checkKingSquare).toEqual(sq(4, 9));
    move(sq(4, 9), sq(5, 9));
    // the end of a line with choices is a fork, not a solve
    expect(t().progress).toEqual({ ply: 5, total: 5 });
    expect(t().solved).toBe(false);
    expect(t().isSolverTurn).toBe(false);
    expect(solved).toEqual([]);
  });

  it('a legal wrong move is a mistake and leaves the position; an illegal one is not; the selection toggles', () => {
    const { t, move } = mount({ line: MAIN, branches: true });
    act(() => t().onSquarePress(sq(1, 9)));
    expect(t().selected).toEqual(sq(1, 9));
    expect(t().legalTargets).toEqual([sq(0, 7), sq(2, 7), sq(3, 8)]);
    act(() => t().onSquarePress(sq(1, 9)));
    expect(t().selected).toBeNull();
    // a red piece is not the side to move: no selection
    act(() => t().onSquarePress(sq(8, 0)));
    expect(t().selected).toBeNull();
    const before = t().board;
    move(sq(1, 9), sq(0, 7)); // legal, not the book's
    expect(t().status).toBe('wrong');
    expect(t().mistakes).toBe(1);
    expect(t().board).toBe(before);
    move(sq(1, 9), sq(1, 7)); // not a horse move: no mistake, the selection clears
    expect(t().mistakes).toBe(1);
    expect(t().selected).toBeNull();
    // pressing another own piece as the target selects it
    act(() => t().onSquarePress(sq(1, 9)));
    act(() => t().onSquarePress(sq(4, 9)));
    expect(t().selected).toEqual(sq(4, 9));
    move(sq(1, 9), sq(2, 7));
    expect(t().status).toBe('solving');
    expect(t().progress.ply).toBe(1);
  });

  it('reveal counts a hint and plays the book move on the user turn only; both sides played: no system move', () => {
    const { t, wait } = mount({ line: MAIN, sides: { red: true, black: true }, branches: true });
    act(() => t().playSolutionStep());
    expect(t().hintsUsed).toBe(1);
    expect(t().lastMove?.notation).toBe('M8.7');
    wait(1000);
    expect(t().progress.ply).toBe(1);
    expect(t().currentSide).toBe('red');
    expect(t().isSolverTurn).toBe(true);

    const other = mount({ line: MAIN, branches: true });
    other.move(sq(1, 9), sq(2, 7));
    act(() => other.t().playSolutionStep()); // the system's reply is pending
    expect(other.t().hintsUsed).toBe(0);
    expect(other.t().progress.ply).toBe(1);
  });

  it('a branch picked at the fork is solved with its own outcome, once; back to the fork shows the line at its end', () => {
    const { t, hook, move, wait, solved } = mount({ line: MAIN, branches: true });
    move(sq(1, 9), sq(0, 7));
    expect(t().mistakes).toBe(1);
    const sides = { red: false, black: true };
    hook.rerender({ line: A, sides, branches: false, atEnd: false });
    expect(t().mistakes).toBe(0);
    expect(t().goalResult).toBe('red-advantage');
    move(sq(4, 9), sq(5, 9)); // out of check, but not the book's move: a mistake
    act(() => t().playSolutionStep());
    wait();
    expect(t().solved).toBe(true);
    expect(solved).toEqual([{ mistakes: 1, hintsUsed: 1 }]);
    // once solved, nothing moves
    act(() => t().onSquarePress(sq(4, 8)));
    expect(t().selected).toBeNull();
    expect(t().checkKingSquare).toBeNull();
    wait(1000);
    expect(solved).toHaveLength(1);
    hook.rerender({ line: MAIN, sides, branches: true, atEnd: true });
    expect(t().progress).toEqual({ ply: 5, total: 5 });
    expect(t().board![9][5]).toEqual({ type: 'Tg', side: 'black' });
    expect(t().mistakes + t().hintsUsed).toBe(0);
  });

  it('other human sides start the line again', () => {
    const { t, hook, move } = mount({ line: MAIN, branches: true });
    move(sq(1, 9), sq(0, 7));
    hook.rerender({ line: MAIN, sides: { red: true, black: true }, branches: true, atEnd: false });
    expect(t().mistakes).toBe(0);
    expect(t().progress.ply).toBe(0);
    expect(mount({ line: null }).t().available).toBe(false);
  });
});
