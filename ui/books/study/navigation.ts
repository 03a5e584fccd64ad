// Navigation targets: step back, rewind, return to the fork, forward to the end.

import type { Cuc } from './cuc';
import { footnoteFrame, stacksEqual, variantFrame, MAIN_STACK, type FrameStack } from './frames';
import { countHalfMoves, findFootnote, footnotesAtBranchEnd, hasVariants, tryResolve } from './resolve';

export interface NavTarget {
  stack: FrameStack;
  step: number;
}

function lineEnd(cuc: Cuc, gameIndex: number, stack: FrameStack): NavTarget | null {
  const line = tryResolve(cuc, gameIndex, stack);
  return line ? { stack, step: countHalfMoves(line.moves) } : null;
}

/** The end of the parent line, for a stack whose top is a variant or footnote frame. */
export function parentBranchEndTarget(cuc: Cuc, gameIndex: number, stack: FrameStack): NavTarget | null {
  if (stack.length <= 1) return null;
  let parent = stack;
  if (parent[parent.length - 1].type === 'variant') parent = parent.slice(0, -1);
  if (parent.length > 1 && parent[parent.length - 1].type === 'footnote') parent = parent.slice(0, -1);
  if (parent.length === stack.length) return null;
  return lineEnd(cuc, gameIndex, parent);
}

function isMethodStack(stack: FrameStack): boolean {
  return stack.length === 1 && stack[0].type === 'method';
}

export function forkReturnTarget(cuc: Cuc, gameIndex: number, stack: FrameStack): NavTarget | null {
  if (isMethodStack(stack)) return lineEnd(cuc, gameIndex, MAIN_STACK);
  return parentBranchEndTarget(cuc, gameIndex, stack);
}

export function stepBackTarget(cuc: Cuc, gameIndex: number, stack: FrameStack, step: number): NavTarget | null {
  if (step > 1) return { stack, step: step - 1 };
  if (isMethodStack(stack)) return lineEnd(cuc, gameIndex, MAIN_STACK);
  const parent = parentBranchEndTarget(cuc, gameIndex, stack);
  if (parent) return parent;
  return step > 0 ? { stack, step: step - 1 } : null;
}

export function rewindTarget(cuc: Cuc, gameIndex: number, stack: FrameStack): NavTarget {
  return parentBranchEndTarget(cuc, gameIndex, stack) ?? { stack, step: 0 };
}

/** Forward to the end: follows the last choice at every fork down to a line without end footnotes. */
export function currentBranchLastVariantTarget(cuc: Cuc, gameIndex: number, stack: FrameStack): NavTarget {
  let current: FrameStack = stack;
  const top = current[current.length - 1];
  if (top?.type === 'footnote' && current.length > 1) {
    const parent = tryResolve(cuc, gameIndex, current.slice(0, -1));
    const f = parent ? findFootnote(parent.footnotes, top.footnoteId) : null;
    if (f && hasVariants(f)) current = [...current, variantFrame(f.variants![f.variants!.length - 1].label)];
  }
  // Each round goes one footnote level deeper; the reader caps the nesting, the bound only backs that up.
  for (let guard = 0; guard < 256; guard++) {
    const line = tryResolve(cuc, gameIndex, current);
    if (!line) return { stack: current, step: 0 };
    const atEnd = footnotesAtBranchEnd(line.moves, line.footnotes);
    if (atEnd.length === 0) return { stack: current, step: countHalfMoves(line.moves) };
    const last = atEnd[atEnd.length - 1];
    current = [...current, footnoteFrame(last.id)];
    if (hasVariants(last)) current = [...current, variantFrame(last.variants![last.variants!.length - 1].label)];
  }
  return { stack: current, step: 0 };
}

export function isAtBranchEnd(cuc: Cuc, gameIndex: number, stack: FrameStack, step: number): boolean {
  const line = tryResolve(cuc, gameIndex, stack);
  return line ? step >= countHalfMoves(line.moves) : false;
}

export function targetsEqual(a: NavTarget, b: NavTarget): boolean {
  return a.step === b.step && stacksEqual(a.stack, b.stack);
}
