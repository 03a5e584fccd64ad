// A book whose source offers several first moves: the main line opens with a pair without half-moves
// that holds the fork, so the reader (viewer, tree and trainer) chooses the first move at the start.
import { describe, expect, it } from 'vitest';
import { buildSolutionLine, trainerBranchChoices } from '../trainer/solutionLine';
import { firstMoveItem } from './__fixtures__/firstMoveItem';
import { readCuc, type Cuc } from './cuc';
import { footnoteFrame as fn, mainFrame, variantFrame as va } from './frames';
import { buildVariantTree } from './tree';
import { deriveCucView } from './viewerState';

const cuc = (side: 'red' | 'black'): Cuc => readCuc(firstMoveItem(side));

describe('a fork at the first move', () => {
  it.each(['red', 'black'] as const)('offers every first move from the start position (%s to move)', (side) => {
    const item = cuc(side);
    const view = deriveCucView(item, 0, [mainFrame()], 0);
    expect(view.maxStep).toBe(0);
    expect(view.branchChoices.map((c) => [c.kind, c.label, c.choiceStep, c.move.side])).toEqual([
      ['variant', '1', 1, side],
      ['variant', '2', 1, side],
    ]);
    expect(view.choosingBeforeEnter).toBe(true);
    expect(view.drawableChoices).toHaveLength(2);
    const entered = deriveCucView(item, 0, [mainFrame(), fn('1'), va('2')], 1);
    expect(entered.currentMove?.notation).toBe(side === 'red' ? 'M2.3' : 'M8.7');
    expect(entered.stepBackTarget).toEqual({ stack: [mainFrame()], step: 0 });
  });

  it('lists the first moves as the main line’s branches and lets the trainer choose them', () => {
    const item = cuc('red');
    expect(buildVariantTree(item, 0).main?.children.map((c) => c.firstMove)).toEqual(['P2-5', 'M2.3']);
    expect(trainerBranchChoices(item, 0, [mainFrame()]).map((c) => c.label)).toEqual(['1', '2']);
    const line = buildSolutionLine(item, 0, [mainFrame(), fn('1'), va('1')]);
    expect(line?.halfMoves.map((h) => h.notation)).toEqual(['P2-5', 'M8.7']);
    expect(line?.result).toBe('red-advantage');
    expect(line?.brokenAt).toBeUndefined();
  });
});
