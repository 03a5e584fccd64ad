import { renderHook, act } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { FORK_ITEM } from './__fixtures__/forkItem';
import { choiceTargetFrames, collectAllChoiceArrows, collectMethodChoiceArrows, CHOICE_COLORS, type BranchChoice } from './choices';
import { getSquare } from '../../board/rules/model';
import { readCuc, type Cuc } from './cuc';
import { footnoteFrame as fn, mainFrame, methodFrame, variantFrame as va, type FrameStack } from './frames';
import {
  currentBranchLastVariantTarget,
  forkReturnTarget,
  isAtBranchEnd,
  parentBranchEndTarget,
  rewindTarget,
  stepBackTarget,
  type NavTarget,
} from './navigation';
import { resolveStack } from './resolve';
import { deriveCucView, useCucViewer } from './viewerState';
import { handoffState } from '../viewer/playHandoff';

const item = (): Cuc => readCuc(structuredClone(FORK_ITEM));
const M = mainFrame();
const sq = (c: BranchChoice) => [c.move.from.col, c.move.from.row, c.move.to.col, c.move.to.row];
const brief = (c: BranchChoice) => [c.kind, c.label, c.choiceStep, c.color, sq(c)];

describe('choices', () => {
  it('at the end of the main line: variants sharing a first move, a plain footnote, then the methods', () => {
    const cuc = item();
    const line = resolveStack(cuc, 0, [M]);
    const choices = collectAllChoiceArrows(cuc, 0, [M], line.moves, line.footnotes);
    expect(choices.map(brief)).toEqual([
      ['variant', 'A', 1, '#1e8f4a', [7, 7, 4, 7]],
      // B begins with A's move: it shows its first different move and opens there
      ['variant', 'B', 2, '#27ae60', [1, 2, 3, 2]],
      ['footnote', '1', 1, '#2ecc71', [8, 0, 8, 1]],
      // the method colours start again
      ['method', 'Cách 1', 1, '#1e8f4a', [7, 0, 7, 5]],
      ['method', 'Cách 2', 1, '#27ae60', [6, 3, 6, 4]],
    ]);
    expect(choices[2].footnoteId).toBe('1');
    expect(choices[0].footnoteId).toBe(1);
  });

  it('a line that yields no move offers no choice and the colours close up', () => {
    const raw = structuredClone(FORK_ITEM);
    // variant A keeps one half-move, with no text: it yields no move
    Object.assign(raw.mainline.footnotes[0].variants![0], { moves: [{ step: 3, red: null, black: '' }] });
    const cuc = readCuc(raw);
    const line = resolveStack(cuc, 0, [M]);
    const choices = collectAllChoiceArrows(cuc, 0, [M], line.moves, line.footnotes);
    expect(choices.map((c) => [c.label, c.color, c.choiceStep])).toEqual([
      ['B', CHOICE_COLORS[0], 1],
      ['1', CHOICE_COLORS[1], 1],
      ['Cách 1', CHOICE_COLORS[0], 1],
      ['Cách 2', CHOICE_COLORS[1], 1],
    ]);
  });

  it('colours cycle after six', () => {
    const methods = Array.from({ length: 7 }, (_, i) => ({
      id: i + 1,
      label: `Cách ${i + 1}`,
      firstMove: '',
      moves: [{ step: 1, red: 'x', redFromTo: [[i, 0], [i, 1]], black: null }],
    }));
    const cuc = readCuc({ id: 1, title: '', mainline: { moves: [] }, methods });
    expect(collectMethodChoiceArrows(cuc, 0).map((c) => c.color)).toEqual([...CHOICE_COLORS, CHOICE_COLORS[0]]);
  });

  it.each<[string, FrameStack, Partial<BranchChoice>, FrameStack]>([
    ['method', [M], { kind: 'method', methodId: 2, label: 'Cách 2' }, [methodFrame(2)]],
    ['footnote', [M], { kind: 'footnote', footnoteId: '1', label: '1' }, [M, fn('1')]],
    ['variant from the parent line', [M], { kind: 'variant', footnoteId: 1, label: 'B' }, [M, fn(1), va('B')]],
    ['variant at the choosing point', [M, fn(1)], { kind: 'variant', footnoteId: 1, label: 'B' }, [M, fn(1), va('B')]],
    ['variant replacing a sibling', [M, fn(1), va('A')], { kind: 'variant', footnoteId: 1, label: 'B' }, [M, fn(1), va('B')]],
    ['variant of another footnote', [M, fn(1), va('A')], { kind: 'variant', footnoteId: 2, label: 'C' }, [M, fn(1), va('A'), fn(2), va('C')]],
  ])('entering a %s choice', (_n, stack, choice, expected) => {
    expect(choiceTargetFrames(stack, choice as BranchChoice)).toEqual(expected);
  });
});

describe('navigation targets', () => {
  const t = (stack: FrameStack, step: number): NavTarget => ({ stack, step });
  it.each<[string, FrameStack, number, NavTarget | null]>([
    ['inside a line', [M, fn(1), va('A')], 3, t([M, fn(1), va('A')], 2)],
    ['first move of a variant: back to the fork', [M, fn(1), va('A')], 1, t([M], 6)],
    ['first move of a plain footnote: back to the fork', [M, fn('1')], 1, t([M], 6)],
    ['first move of a method: the end of the main line', [methodFrame(1)], 1, t([M], 6)],
    ['first move of the main line', [M], 1, t([M], 0)],
    ['start of the main line', [M], 0, null],
  ])('step back, %s', (_n, stack, step, expected) => {
    expect(stepBackTarget(item(), 0, stack, step)).toEqual(expected);
  });

  it.each<[string, FrameStack, NavTarget | null, NavTarget | null, NavTarget]>([
    ['main line', [M], null, null, t([M], 0)],
    ['method', [methodFrame(1)], null, t([M], 6), t([methodFrame(1)], 0)],
    ['variant', [M, fn(1), va('B')], t([M], 6), t([M], 6), t([M], 6)],
    ['choosing point', [M, fn(1)], t([M], 6), t([M], 6), t([M], 6)],
    ['variant of a method', [methodFrame(1), fn('m'), va('1')], t([methodFrame(1)], 2), t([methodFrame(1)], 2), t([methodFrame(1)], 2)],
  ])('parent end, fork return and rewind of the %s', (_n, stack, parent, fork, rewind) => {
    const cuc = item();
    expect(parentBranchEndTarget(cuc, 0, stack)).toEqual(parent);
    expect(forkReturnTarget(cuc, 0, stack)).toEqual(fork);
    expect(rewindTarget(cuc, 0, stack)).toEqual(rewind);
  });

  it.each<[string, FrameStack, NavTarget]>([
    // the main line's last end footnote is the plain footnote "1"
    ['main line', [M], t([M, fn('1')], 2)],
    ['choosing point: its last variant', [M, fn(1)], t([M, fn(1), va('B')], 3)],
    ['method 1: through its fork to the last variant', [methodFrame(1)], t([methodFrame(1), fn('m'), va('2')], 1)],
    ['a stack that does not resolve', [M, fn(9)], t([M, fn(9)], 0)],
  ])('forward to the end from the %s', (_n, stack, expected) => {
    expect(currentBranchLastVariantTarget(item(), 0, stack)).toEqual(expected);
  });

  it('isAtBranchEnd is false for a stack that does not resolve', () => {
    expect(isAtBranchEnd(item(), 0, [M, fn(9)], 99)).toBe(false);
    expect(isAtBranchEnd(item(), 0, [M], 6)).toBe(true);
    expect(isAtBranchEnd(item(), 0, [M], 5)).toBe(false);
  });
});

describe('derived view', () => {
  it.each<[string, FrameStack, number, { choices: string[]; drawn: string[]; before: boolean; moves: number; lastMove: number[] | null }]>([
    ['start of the main line', [M], 0, { choices: [], drawn: [], before: false, moves: 0, lastMove: null }],
    // methods start at the line's end, so the end stays shown with its last move marked; the footnotes
    // fork before it, so their arrows are not drawn (they stay in the list)
    ['end of the main line', [M], 6, { choices: ['A', 'B', '1', 'Cách 1', 'Cách 2'], drawn: ['Cách 1', 'Cách 2'], before: false, moves: 6, lastMove: [1, 9, 2, 7] }],
    // at the choosing point the board is the branch point (after Red's X1-2), with that move marked
    ['choosing point', [M, fn(1)], 0, { choices: ['A', 'B'], drawn: ['A', 'B'], before: true, moves: 5, lastMove: [8, 0, 7, 0] }],
    ['end of a plain footnote: no choices', [M, fn('1')], 2, { choices: [], drawn: [], before: false, moves: 6, lastMove: [0, 9, 0, 8] }],
    ['end of variant B', [M, fn(1), va('B')], 3, { choices: [], drawn: [], before: false, moves: 8, lastMove: [1, 9, 2, 7] }],
    // the line ends after Black's C7.1 but forks before it: the board is the fork's, after Red's X2.5
    ['end of method 1: its fork', [methodFrame(1)], 2, { choices: ['1', '2'], drawn: ['1', '2'], before: true, moves: 10, lastMove: [7, 0, 7, 5] }],
  ])('%s', (_n, stack, step, expected) => {
    const v = deriveCucView(item(), 0, stack, step);
    expect(v.branchChoices.map((c) => c.label)).toEqual(expected.choices);
    expect(v.choosingBeforeEnter).toBe(expected.before);
    expect(v.showBranchPicker).toBe(expected.choices.length > 0);
    const shown = v.branchPoint ?? v.state.board;
    const drawn = v.drawableChoices;
    expect(drawn.map((i) => v.branchChoices[i].label)).toEqual(expected.drawn);
    expect(v.state.moves.length).toBe(expected.moves);
    const mark = v.branchPoint ? v.branchPickerLastMove : v.currentMove;
    expect(mark ? [mark.from.col, mark.from.row, mark.to.col, mark.to.row] : null).toEqual(expected.lastMove);
    // the marked move is the last one played on the board shown
    if (mark) expect(getSquare(shown, mark.to.col, mark.to.row)?.side).toBe(mark.side);
    // the board shown is where every drawn footnote or variant line starts, and the one handed over
    for (const c of drawn.map((i) => v.branchChoices[i]).filter((c) => c.kind !== 'method')) {
      expect(resolveStack(item(), 0, choiceTargetFrames(stack, c)).startState.board).toEqual(shown);
    }
    const handed = handoffState(v.state, v.branchPoint, v.branchChoices);
    expect(handed.board).toEqual(shown);
  });

  it('a bad half-move freezes the position while the step goes on', () => {
    const cuc = readCuc({
      id: 1,
      title: '',
      mainline: {
        moves: [
          { step: 1, red: 'P2-5', redFromTo: [[7, 2], [4, 2]], black: 'Zz9' },
          { step: 2, red: 'M2.3', redFromTo: [[7, 0], [6, 2]], black: null },
        ],
      },
    });
    const v = deriveCucView(cuc, 0, [M], 3);
    expect(v.state.moves.map((m) => m.notation)).toEqual(['P2-5']);
    expect(v.lastHalfSide).toBe('red');
  });

  it('a stack that does not resolve shows the main line', () => {
    const v = deriveCucView(item(), 0, [M, fn(42)], 2);
    expect(v.maxStep).toBe(6);
    expect(v.state.moves.length).toBe(2);
  });

  it('an item whose main line is empty offers its methods at once', () => {
    const cuc = readCuc({ ...structuredClone(FORK_ITEM), mainline: { moves: [] } });
    expect(deriveCucView(cuc, 0, [M], 0).branchChoices.map((c) => c.kind)).toEqual(['method', 'method']);
  });
});

describe('useCucViewer', () => {
  it('reads through the fork: Next with several choices does nothing, a picked variant opens at its step', () => {
    const cuc = item();
    const { result } = renderHook(() => useCucViewer(cuc));
    for (let i = 0; i < 6; i++) act(() => result.current.goNext());
    expect(result.current.step).toBe(6);
    expect(result.current.branchChoices).toHaveLength(5);
    act(() => result.current.goNext());
    expect(result.current.step).toBe(6);
    act(() => result.current.pickChoice(result.current.branchChoices[1]));
    expect(result.current.stack).toEqual([M, fn(1), va('B')]);
    expect(result.current.step).toBe(2);
    act(() => result.current.stepBack());
    act(() => result.current.stepBack());
    expect(result.current.stack).toEqual([M]);
    expect(result.current.step).toBe(6);
    act(() => result.current.forwardEnd());
    expect(result.current.forwardDisabled).toBe(true);
    act(() => result.current.rewind());
    expect(result.current.stack).toEqual([M]);
    expect(result.current.step).toBe(6);
    act(() => result.current.rewind());
    expect(result.current.step).toBe(0);
    expect(result.current.rewindDisabled).toBe(true);
  });

  it('Next enters the only choice', () => {
    const raw = structuredClone(FORK_ITEM);
    raw.mainline.moves[2].footnotes = ['1'];
    delete (raw as { methods?: unknown }).methods;
    const cuc = readCuc(raw);
    const { result } = renderHook(() => useCucViewer(cuc));
    act(() => result.current.jumpTo([M], 6));
    act(() => result.current.goNext());
    expect(result.current.stack).toEqual([M, fn('1')]);
    expect(result.current.step).toBe(1);
  });

  it('another item starts again at the main line; the flip stays', () => {
    const first = item();
    const second = readCuc({ ...structuredClone(FORK_ITEM), id: 8 });
    const { result, rerender } = renderHook(({ cuc }) => useCucViewer(cuc), { initialProps: { cuc: first } });
    act(() => result.current.jumpTo([M, fn(1), va('A')], 2));
    act(() => result.current.setFlipped(true));
    rerender({ cuc: second });
    expect(result.current.stack).toEqual([M]);
    expect(result.current.step).toBe(0);
    expect(result.current.flipped).toBe(true);
  });
});
