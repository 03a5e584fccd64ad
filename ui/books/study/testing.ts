// Walks an item as the study viewer does, for the tests of the content written for it.

import { lineReplay } from './resolve';
import { MAIN_STACK, stacksEqual, type FrameStack } from './frames';
import { choiceTarget, deriveCucView } from './viewerState';
import type { Cuc } from './cuc';

/**
 * Every line a reader can reach, walked as the viewer walks it: each step, then every choice offered. With
 * `atChoicesOnly` only the steps where the viewer can offer choices are looked at (where a line is entered
 * and its end), which is much quicker on long lines.
 */
export function readAll(cuc: Cuc, { atChoicesOnly = false } = {}): { stacks: FrameStack[]; halves: number; problems: string[] } {
  const seen: FrameStack[] = [];
  const problems: string[] = [];
  let halves = 0;
  const visit = (stack: FrameStack, from: number) => {
    if (seen.some((s) => stacksEqual(s, stack))) return;
    seen.push(stack);
    const first = deriveCucView(cuc, 0, stack, from);
    const replayed = lineReplay(first.resolved);
    if (replayed.some((e) => e.error)) problems.push(`${JSON.stringify(stack)}: a half-move does not replay`);
    if (replayed.length !== first.maxStep) problems.push(`${JSON.stringify(stack)}: ${replayed.length} of ${first.maxStep} replayed`);
    halves += first.maxStep;
    const steps = atChoicesOnly ? [...new Set([from, Math.max(from, first.maxStep)])] : Array.from({ length: first.maxStep - from + 1 }, (_, i) => from + i);
    for (const step of steps) {
      const view = deriveCucView(cuc, 0, stack, step);
      if (step > 0 && !view.currentMove) problems.push(`${JSON.stringify(stack)} step ${step}: no move shown`);
      for (const choice of view.branchChoices) {
        const target = choiceTarget(cuc, 0, stack, choice);
        visit(target.stack, target.step);
      }
    }
  };
  visit(MAIN_STACK, 0);
  return { stacks: seen, halves, problems };
}

/** The number of lines an item holds: the main line, one per variant or plain footnote, one per method. */
export function lineCount(cuc: Cuc): number {
  let n = 1 + (cuc.methods?.length ?? 0);
  const walk = (footnotes: Cuc['mainline']['footnotes']) => {
    for (const f of footnotes ?? []) {
      n += f.variants?.length ?? 1;
      for (const v of f.variants ?? []) walk(v.footnotes);
      walk(f.footnotes);
    }
  };
  walk(cuc.mainline.footnotes);
  for (const m of cuc.methods ?? []) walk(m.footnotes);
  return n;
}
