// The tree of branches shown beside the board: the main line and every method that forks, each with one
// child per variant of the footnotes its line refers to. Footnotes without variants are not listed.

import { MAX_FOOTNOTE_DEPTH, type Cuc, type CucMethod, type Footnote, type FootnoteVariant, type MovePair } from './cuc';
import { footnoteFrame, methodFrame, variantFrame, MAIN_STACK, type FrameStack } from './frames';
import { findFootnote, gameOf, hasVariants, tryResolve } from './resolve';

export interface VariantTreeNode {
  kind: 'main' | 'method' | 'variant';
  frames: FrameStack;
  /** The variant's or method's label as stored ("" for the main line). */
  label: string;
  /** The first move in the book's notation, or null. */
  firstMove: string | null;
  /** The side of that first move ("black" for a bare `altMove`). */
  firstMoveSide: 'red' | 'black' | null;
  children: VariantTreeNode[];
}

/** Footnote ids referred to by a line's pairs, each once, in order of first reference. */
export function orderedFootnoteRefs(moves: readonly MovePair[]): (string | number)[] {
  const out: (string | number)[] = [];
  for (const p of moves) for (const id of p.footnotes ?? []) if (!out.includes(id)) out.push(id);
  return out;
}

function variantFirstMove(v: FootnoteVariant): Pick<VariantTreeNode, 'firstMove' | 'firstMoveSide'> {
  const pair = v.moves.find((p) => (p.red ?? '') !== '' || (p.black ?? '') !== '');
  if (pair) return (pair.red ?? '') !== '' ? { firstMove: pair.red, firstMoveSide: 'red' } : { firstMove: pair.black, firstMoveSide: 'black' };
  return v.altMove ? { firstMove: v.altMove, firstMoveSide: 'black' } : { firstMove: null, firstMoveSide: null };
}

function children(cuc: Cuc, gameIndex: number, frames: FrameStack, depth: number): VariantTreeNode[] {
  const line = tryResolve(cuc, gameIndex, frames);
  if (!line || depth > MAX_FOOTNOTE_DEPTH) return [];
  const out: VariantTreeNode[] = [];
  for (const id of orderedFootnoteRefs(line.moves)) {
    const f = findFootnote(line.footnotes, id);
    if (!f || !hasVariants(f)) continue;
    for (const v of f.variants!) {
      const childFrames = [...frames, footnoteFrame(f.id), variantFrame(v.label)];
      out.push({
        kind: 'variant',
        frames: childFrames,
        label: v.label,
        ...variantFirstMove(v),
        // a variant without footnotes has no branches of its own: its line need not be resolved
        children: v.footnotes && v.footnotes.length > 0 ? children(cuc, gameIndex, childFrames, depth + 1) : [],
      });
    }
  }
  return out;
}

export function methodHasVariants(method: CucMethod): boolean {
  const refs = orderedFootnoteRefs(method.moves);
  return refs.some((id) => hasVariants(findFootnote(method.footnotes, id) as Footnote | null));
}

export interface VariantTree {
  main: VariantTreeNode | null;
  methods: VariantTreeNode[];
}

export function buildVariantTree(cuc: Cuc, gameIndex: number): VariantTree {
  const game = gameOf(cuc, gameIndex);
  const main: VariantTreeNode | null =
    game.mainline.moves.length > 0
      ? {
          kind: 'main',
          frames: MAIN_STACK,
          label: '',
          firstMove: null,
          firstMoveSide: null,
          children: children(cuc, gameIndex, MAIN_STACK, 0),
        }
      : null;
  const methods = game.methods.filter(methodHasVariants).map((m): VariantTreeNode => {
    const frames = [methodFrame(m.id)];
    return { kind: 'method', frames, label: m.label, firstMove: null, firstMoveSide: null, children: children(cuc, gameIndex, frames, 0) };
  });
  return { main, methods };
}

/** The step a tree row opens at: 0 for the main line, 1 for every other line. */
export function treeRowStep(node: VariantTreeNode): number {
  return node.kind === 'main' ? 0 : 1;
}
