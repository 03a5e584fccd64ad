// Branch points: the choices offered there (with their first distinct move and colour), the stack that
// entering a choice produces, and the boards and move marks shown at a branch point.

import { boardToFen } from '../../board/rules/fen';
import type { Board, GameMove } from '../../board/rules/model';
import type { Cuc, Footnote, FootnoteId, MethodId, MovePair } from './cuc';
import { footnoteFrame, methodFrame, variantFrame, type FrameStack, type ViewFrame } from './frames';
import {
  countHalfMoves,
  findFootnote,
  footnotesAtBranchEnd,
  gameOf,
  halfMovesBefore,
  hasVariants,
  lineEndState,
  moveAtHalf,
  tryResolve,
} from './resolve';

export const CHOICE_COLORS = ['#1e8f4a', '#27ae60', '#2ecc71', '#16a085', '#1abc9c', '#2980b9'] as const;

export type BranchChoiceKind = 'variant' | 'footnote' | 'method';

export interface BranchChoice {
  move: GameMove;
  choiceStep: number;
  label: string;
  kind: BranchChoiceKind;
  footnoteId?: FootnoteId;
  methodId?: MethodId;
  altMove?: string;
  color: string;
}

/**
 * The first move of a line whose squares are not yet in `seen` (added to it), with its half-move number.
 * When every move was seen: the first move; without one, the last; null for a line without moves.
 */
export function firstDistinctMoveWithStep(
  cuc: Cuc,
  gameIndex: number,
  stack: FrameStack,
  seen: Set<string>,
): { move: GameMove; halves: number } | null {
  const line = tryResolve(cuc, gameIndex, stack);
  if (!line) return null;
  const n = countHalfMoves(line.moves);
  for (let h = 1; h <= n; h++) {
    const move = moveAtHalf(line, h);
    if (!move) continue;
    const key = `${move.from.col},${move.from.row},${move.to.col},${move.to.row}`;
    if (!seen.has(key)) {
      seen.add(key);
      return { move, halves: h };
    }
  }
  const first = moveAtHalf(line, 1);
  if (first) return { move: first, halves: 1 };
  const last = moveAtHalf(line, n);
  return last ? { move: last, halves: n } : null;
}

/** Choices for a list of footnotes entered from `stack`; one `seen` set and colour count for the list. */
export function collectBranchChoiceArrows(
  cuc: Cuc,
  gameIndex: number,
  stack: FrameStack,
  footnotes: readonly Footnote[],
): BranchChoice[] {
  const seen = new Set<string>();
  const out: BranchChoice[] = [];
  const add = (frames: FrameStack, choice: Omit<BranchChoice, 'move' | 'choiceStep' | 'color'>) => {
    const first = firstDistinctMoveWithStep(cuc, gameIndex, frames, seen);
    if (!first) return;
    out.push({ ...choice, move: first.move, choiceStep: first.halves, color: CHOICE_COLORS[out.length % 6] });
  };
  for (const f of footnotes) {
    if (hasVariants(f)) {
      for (const v of f.variants!) {
        add([...stack, footnoteFrame(f.id), variantFrame(v.label)], {
          kind: 'variant',
          label: v.label,
          footnoteId: f.id,
          ...(v.altMove !== undefined ? { altMove: v.altMove } : {}),
        });
      }
    } else if ((f.moves?.length ?? 0) > 0) {
      add([...stack, footnoteFrame(f.id)], {
        kind: 'footnote',
        label: String(f.id),
        footnoteId: f.id,
        ...(f.altMove !== undefined ? { altMove: f.altMove } : {}),
      });
    }
  }
  return out;
}

export function collectMethodChoiceArrows(cuc: Cuc, gameIndex: number): BranchChoice[] {
  const seen = new Set<string>();
  const out: BranchChoice[] = [];
  for (const m of gameOf(cuc, gameIndex).methods) {
    const first = firstDistinctMoveWithStep(cuc, gameIndex, [methodFrame(m.id)], seen);
    if (!first) continue;
    out.push({
      move: first.move,
      choiceStep: first.halves,
      label: m.label,
      kind: 'method',
      methodId: m.id,
      altMove: m.firstMove,
      color: CHOICE_COLORS[out.length % 6],
    });
  }
  return out;
}

export function isMainStack(stack: FrameStack): boolean {
  return stack.length === 1 && stack[0].type === 'main';
}

/** The choices at the end of a line: its end footnotes, then (on the main line only) the methods. */
export function collectAllChoiceArrows(
  cuc: Cuc,
  gameIndex: number,
  stack: FrameStack,
  moves: readonly MovePair[],
  footnotes: readonly Footnote[],
): BranchChoice[] {
  const choices = collectBranchChoiceArrows(cuc, gameIndex, stack, footnotesAtBranchEnd(moves, footnotes));
  return isMainStack(stack) ? [...choices, ...collectMethodChoiceArrows(cuc, gameIndex)] : choices;
}

/** The stack cut before the first footnote frame with that id (unchanged without one). */
export function parentStackBeforeFootnote(stack: FrameStack, footnoteId: FootnoteId): FrameStack {
  const i = stack.findIndex((f) => f.type === 'footnote' && f.footnoteId === footnoteId);
  return i < 0 ? stack : stack.slice(0, i);
}

/** The footnote whose variants are to be chosen at this place, or null. */
export function variantPickFootnote(cuc: Cuc, gameIndex: number, stack: FrameStack, step: number): Footnote | null {
  const top = stack[stack.length - 1];
  let frame: ViewFrame | undefined;
  let below: FrameStack;
  if (top?.type === 'footnote') {
    frame = top;
    below = stack.slice(0, -1);
  } else if (top?.type === 'variant' && step === 0 && stack[stack.length - 2]?.type === 'footnote') {
    frame = stack[stack.length - 2];
    below = stack.slice(0, -2);
  } else {
    return null;
  }
  if (frame.type !== 'footnote' || below.length === 0) return null;
  const parent = tryResolve(cuc, gameIndex, below);
  const footnote = parent ? findFootnote(parent.footnotes, frame.footnoteId) : null;
  return footnote && hasVariants(footnote) ? footnote : null;
}

/** The choices at a choosing point: the variants of its footnote. */
export function variantPickChoices(cuc: Cuc, gameIndex: number, stack: FrameStack, footnote: Footnote): BranchChoice[] {
  return collectBranchChoiceArrows(cuc, gameIndex, parentStackBeforeFootnote(stack, footnote.id), [footnote]);
}

/** The stack that entering a choice produces. */
export function choiceTargetFrames(stack: FrameStack, choice: Pick<BranchChoice, 'kind' | 'label' | 'footnoteId' | 'methodId'>): FrameStack {
  switch (choice.kind) {
    case 'method':
      return [methodFrame(choice.methodId!)];
    case 'footnote':
      return [...stack, footnoteFrame(choice.footnoteId!)];
    case 'variant': {
      const top = stack[stack.length - 1];
      const below = stack[stack.length - 2];
      if (top?.type === 'footnote' && top.footnoteId === choice.footnoteId) return [...stack, variantFrame(choice.label)];
      if (top?.type === 'variant' && below?.type === 'footnote' && below.footnoteId === choice.footnoteId) {
        return [...stack.slice(0, -1), variantFrame(choice.label)];
      }
      return [...stack, footnoteFrame(choice.footnoteId!), variantFrame(choice.label)];
    }
    default:
      return stack;
  }
}

// ---- boards and marks at branch points ------------------------------------------------------------

export function boardAtStackEnd(cuc: Cuc, gameIndex: number, stack: FrameStack): Board | null {
  const line = tryResolve(cuc, gameIndex, stack);
  return line ? lineEndState(line).board : null;
}

export function stackEndLastMove(cuc: Cuc, gameIndex: number, stack: FrameStack): GameMove | null {
  const line = tryResolve(cuc, gameIndex, stack);
  if (!line || line.moves.length === 0) return null;
  const atEnd = footnotesAtBranchEnd(line.moves, line.footnotes);
  if (atEnd.length > 0) {
    const n = halfMovesBefore(line.moves, atEnd[0].atStep, sideOf(atEnd[0]));
    return n > 0 ? moveAtHalf(line, n) : null;
  }
  return moveAtHalf(line, countHalfMoves(line.moves));
}

function sideOf(f: Footnote) {
  return f.side === 'red' || f.side === 'black' ? f.side : undefined;
}

export function branchPointBoard(cuc: Cuc, gameIndex: number, parentStack: FrameStack, footnoteId: FootnoteId): Board | null {
  return tryResolve(cuc, gameIndex, [...parentStack, footnoteFrame(footnoteId)])?.startState.board ?? null;
}

export function branchPointLastMove(
  cuc: Cuc,
  gameIndex: number,
  parentStack: FrameStack,
  footnoteId: FootnoteId,
): GameMove | null {
  const parent = tryResolve(cuc, gameIndex, parentStack);
  const footnote = parent ? findFootnote(parent.footnotes, footnoteId) : null;
  if (!parent || !footnote) return null;
  const n = halfMovesBefore(parent.moves, footnote.atStep, sideOf(footnote));
  return n > 0 ? moveAtHalf(parent, n) : null;
}

/**
 * The indexes of the choices whose lines start on `board` (a method starts at the line's end): only their
 * arrows are drawn there. Choices of another branch point (a second footnote at the line's end, one beside
 * the methods) are offered in the list only.
 */
export function choicesStartingOn(cuc: Cuc, gameIndex: number, stack: FrameStack, board: Board, choices: readonly BranchChoice[]): number[] {
  const shown = boardToFen(board, 'red');
  const out: number[] = [];
  choices.forEach((c, i) => {
    const start = c.kind === 'method' ? boardAtStackEnd(cuc, gameIndex, stack) : tryResolve(cuc, gameIndex, choiceTargetFrames(stack, c))?.startState.board;
    if (start && boardToFen(start, 'red') === shown) out.push(i);
  });
  return out;
}
