// A reader's place inside an item: a stack of navigation frames, their equality and the study keys that
// name a line in the progress store.

import type { FootnoteId, MethodId } from './cuc';

export type ViewFrame =
  | { type: 'main' }
  | { type: 'method'; methodId: MethodId }
  | { type: 'footnote'; footnoteId: FootnoteId }
  | { type: 'variant'; label: string };

export type FrameStack = readonly ViewFrame[];

export const MAIN_STACK: FrameStack = Object.freeze([{ type: 'main' }]) as FrameStack;

export const mainFrame = (): ViewFrame => ({ type: 'main' });
export const methodFrame = (methodId: MethodId): ViewFrame => ({ type: 'method', methodId });
export const footnoteFrame = (footnoteId: FootnoteId): ViewFrame => ({ type: 'footnote', footnoteId });
export const variantFrame = (label: string): ViewFrame => ({ type: 'variant', label });

/** Ids are compared exactly: the footnote "1" is not the footnote 1. */
export function framesEqual(a: ViewFrame, b: ViewFrame): boolean {
  if (a.type !== b.type) return false;
  switch (a.type) {
    case 'main':
      return true;
    case 'method':
      return a.methodId === (b as typeof a).methodId;
    case 'footnote':
      return a.footnoteId === (b as typeof a).footnoteId;
    case 'variant':
      return a.label === (b as typeof a).label;
  }
}

export function stacksEqual(a: FrameStack, b: FrameStack): boolean {
  return a.length === b.length && a.every((f, i) => framesEqual(f, b[i]));
}

export function stackStartsWith(stack: FrameStack, prefix: FrameStack): boolean {
  return prefix.length <= stack.length && prefix.every((f, i) => framesEqual(f, stack[i]));
}

/** One frame as compact JSON with its keys in a fixed order (stored keys depend on this text). */
function frameJson(frame: ViewFrame): string {
  switch (frame.type) {
    case 'main':
      return JSON.stringify({ type: 'main' });
    case 'method':
      return JSON.stringify({ type: 'method', methodId: frame.methodId });
    case 'footnote':
      return JSON.stringify({ type: 'footnote', footnoteId: frame.footnoteId });
    case 'variant':
      return JSON.stringify({ type: 'variant', label: frame.label });
  }
}

export function framesKey(frames: FrameStack): string {
  return frames.map(frameJson).join('/');
}

/** The study key of one line: "<recordKey>@<game>/<frames>". */
export function branchProgressKey(recordKey: string, gameIndex: number, frames: FrameStack): string {
  return `${recordKey}@${gameIndex}/${framesKey(frames)}`;
}

export function isStudiedKeyUnderBranch(key: string, branchKey: string): boolean {
  return key === branchKey || key.startsWith(`${branchKey}/`);
}

/** Memo key of a stack: the game index and one code per frame; ids carry their type. */
export function stackMemoKey(gameIndex: number, stack: FrameStack): string {
  const id = (v: string | number) => `${typeof v === 'number' ? 'n' : 's'}${v}`;
  const codes = stack.map((f) => {
    switch (f.type) {
      case 'main':
        return 'm';
      case 'method':
        return `c${id(f.methodId)}`;
      case 'footnote':
        return `f${id(f.footnoteId)}`;
      case 'variant':
        return `v${f.label}`;
    }
  });
  return [String(gameIndex), ...codes].join('\u0001');
}
