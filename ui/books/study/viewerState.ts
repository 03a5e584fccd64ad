// The study viewer's navigation state: what a place (game, stack, step) shows, and the hook that keeps
// the place and moves it.

import { useCallback, useMemo, useState } from 'react';
import type { Board, GameMove, GameState, Side } from '../../board/rules/model';
import {
  branchPointBoard,
  branchPointLastMove,
  choicesStartingOn,
  choiceTargetFrames,
  collectAllChoiceArrows,
  parentStackBeforeFootnote,
  variantPickChoices,
  variantPickFootnote,
  type BranchChoice,
} from './choices';
import type { Cuc } from './cuc';
import { MAIN_STACK, type FrameStack } from './frames';
import {
  currentBranchLastVariantTarget,
  parentBranchEndTarget,
  rewindTarget,
  stepBackTarget,
  targetsEqual,
  type NavTarget,
} from './navigation';
import { countHalfMoves, initialBranchStep, lineEndState, lineReplay, resolveStack, tryResolve, type ResolvedLine } from './resolve';

export interface CucView {
  resolved: ResolvedLine;
  maxStep: number;
  atLineEnd: boolean;
  branchChoices: readonly BranchChoice[];
  showBranchPicker: boolean;
  choosingBeforeEnter: boolean;
  /** The board shown while choosing (the fork's branch point); null when the position reached is shown. */
  branchPoint: Board | null;
  /** The mark on that board. */
  branchPickerLastMove: GameMove | null;
  /** The indexes of the choices whose arrows are drawn on the board shown (their lines start there). */
  drawableChoices: number[];
  /** The position after the walked half-moves of the line. */
  state: GameState;
  currentMove: GameMove | null;
  lastHalfSide: Side | null;
  stepBackTarget: NavTarget | null;
  rewindTarget: NavTarget;
  rewindDisabled: boolean;
  forwardEndTarget: NavTarget;
  forwardDisabled: boolean;
}

const NO_CHOICES: readonly BranchChoice[] = Object.freeze([]) as readonly BranchChoice[];

/** Everything the viewer shows at one place; a stack that does not resolve falls back to the main line. */
export function deriveCucView(cuc: Cuc, gameIndex: number, stack: FrameStack, step: number): CucView {
  const resolved = tryResolve(cuc, gameIndex, stack) ?? resolveStack(cuc, gameIndex, MAIN_STACK);
  const maxStep = countHalfMoves(resolved.moves);
  const top = stack[stack.length - 1];
  const atLineEnd = step >= maxStep && top?.type !== 'footnote';

  const pick = variantPickFootnote(cuc, gameIndex, stack, step);
  let branchChoices = NO_CHOICES;
  if (pick) branchChoices = variantPickChoices(cuc, gameIndex, stack, pick);
  else if (atLineEnd) branchChoices = collectAllChoiceArrows(cuc, gameIndex, stack, resolved.moves, resolved.footnotes);
  const showBranchPicker = branchChoices.length > 0;

  // While choosing, the board shows where the offered lines start (the fork's branch point), so their
  // arrows leave from the pieces they move, the mark is the move before it and a hand-off plays from it.
  // Methods start at the main line's end: with any among the choices, the line's end stays shown.
  let branchPoint: Board | null = null;
  let branchPickerLastMove: GameMove | null = null;
  const forkId = pick ? pick.id : branchChoices.some((c) => c.kind === 'method') ? undefined : branchChoices[0]?.footnoteId;
  if (showBranchPicker && forkId !== undefined) {
    const parent = pick ? parentStackBeforeFootnote(stack, pick.id) : stack;
    branchPoint = branchPointBoard(cuc, gameIndex, parent, forkId);
    if (branchPoint) branchPickerLastMove = branchPointLastMove(cuc, gameIndex, parent, forkId);
  }
  const choosingBeforeEnter = branchPoint !== null;
  const drawableChoices = showBranchPicker ? choicesStartingOn(cuc, gameIndex, stack, branchPoint ?? lineEndState(resolved).board, branchChoices) : [];

  // Walk the replay up to the step, stopping before the first half-move that failed.
  const entries = lineReplay(resolved);
  const walk = Math.min(Math.max(step, 0), entries.length);
  let state = resolved.startState;
  let currentMove: GameMove | null = null;
  let lastHalfSide: Side | null = null;
  for (let i = 0; i < walk; i++) {
    const e = entries[i];
    if (e.error) break;
    state = e.state;
    currentMove = e.move ?? null;
    lastHalfSide = e.side;
  }

  const forwardEndTarget = currentBranchLastVariantTarget(cuc, gameIndex, stack);
  return {
    resolved,
    maxStep,
    atLineEnd,
    branchChoices,
    showBranchPicker,
    choosingBeforeEnter,
    branchPoint,
    branchPickerLastMove,
    drawableChoices,
    state,
    currentMove,
    lastHalfSide,
    stepBackTarget: stepBackTarget(cuc, gameIndex, stack, step),
    rewindTarget: rewindTarget(cuc, gameIndex, stack),
    rewindDisabled: parentBranchEndTarget(cuc, gameIndex, stack) == null && step === 0,
    forwardEndTarget,
    forwardDisabled: targetsEqual(forwardEndTarget, { stack, step }),
  };
}

/** The place a choice leads to: its line at its `choiceStep` (or the line's first step). */
export function choiceTarget(cuc: Cuc, gameIndex: number, stack: FrameStack, choice: BranchChoice): NavTarget {
  const target = choiceTargetFrames(stack, choice);
  if (Number.isInteger(choice.choiceStep)) return { stack: target, step: Math.max(0, choice.choiceStep) };
  if (choice.kind === 'variant') return { stack: target, step: 1 };
  const line = tryResolve(cuc, gameIndex, target);
  return { stack: target, step: line ? initialBranchStep(line.moves) : 0 };
}

export interface CucViewer extends CucView {
  gameIndex: number;
  stack: FrameStack;
  step: number;
  flipped: boolean;
  canStepBack: boolean;
  jumpTo: (stack: FrameStack, step: number) => void;
  setStep: (step: number) => void;
  setFlipped: (flipped: boolean) => void;
  stepBack: () => void;
  rewind: () => void;
  forwardEnd: () => void;
  pickChoice: (choice: BranchChoice) => void;
  /** Next: the single choice when one is shown, nothing with several, else one half-move on. */
  goNext: () => void;
}

interface Place {
  itemId: number;
  gameIndex: number;
  stack: FrameStack;
  step: number;
}

/**
 * The viewer's navigation over an item (pass the localised item). An item with another id starts again
 * at [main], step 0; the flip survives.
 */
export function useCucViewer(cuc: Cuc): CucViewer {
  const [place, setPlace] = useState<Place>({ itemId: cuc.id, gameIndex: 0, stack: MAIN_STACK, step: 0 });
  const [flipped, setFlipped] = useState(false);
  const current: Place =
    place.itemId === cuc.id ? place : { itemId: cuc.id, gameIndex: 0, stack: MAIN_STACK, step: 0 };
  if (current !== place) setPlace(current);
  const { gameIndex, stack, step } = current;

  const view = useMemo(() => deriveCucView(cuc, gameIndex, stack, step), [cuc, gameIndex, stack, step]);

  const itemId = cuc.id;
  const jumpTo = useCallback(
    (s: FrameStack, n: number) => setPlace((p) => ({ ...p, itemId, stack: s, step: Math.max(0, n) })),
    [itemId],
  );
  const setStep = useCallback((n: number) => setPlace((p) => ({ ...p, step: Math.max(0, n) })), []);
  const go = (t: NavTarget | null) => {
    if (t) jumpTo(t.stack, t.step);
  };
  const pickChoice = (choice: BranchChoice) => go(choiceTarget(cuc, gameIndex, stack, choice));
  const goNext = () => {
    if (view.showBranchPicker) {
      if (view.branchChoices.length === 1) pickChoice(view.branchChoices[0]);
      return;
    }
    if (step < view.maxStep) jumpTo(stack, Math.min(view.maxStep, step + 1));
  };

  return {
    ...view,
    gameIndex,
    stack,
    step,
    flipped,
    canStepBack: view.stepBackTarget != null,
    jumpTo,
    setStep,
    setFlipped,
    stepBack: () => go(view.stepBackTarget),
    rewind: () => go(view.rewindTarget),
    forwardEnd: () => go(view.forwardEndTarget),
    pickChoice,
    goNext,
  };
}
