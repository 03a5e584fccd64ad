import { INITIAL_FEN } from '../../board/rules/fen';
import type { MoveTreeNode } from '../../setup/import';
import { reviewGame } from './reviewModel';
import { treeBranchRows } from './treeBranches';

const n = (uci: string, ...children: MoveTreeNode[]): MoveTreeNode => ({ uci, children });
// 1. h2e2 (1. b2e2) h9g7 (1… b9c7 2. h0g2) (1… a9a8)
const TREE = [n('h2e2', n('h9g7'), n('b9c7', n('h0g2')), n('a9a8')), n('b2e2')];

function boardsOf(moves: string[]) {
  const game = reviewGame(INITIAL_FEN, moves);
  if (!game || typeof game === 'string') throw new Error('no game');
  return game.boards;
}

describe('tree branch rows', () => {
  it('lists the branch points along the path, deepest first, the selected choice marked', () => {
    const rows = treeBranchRows(TREE, [0, 1, 0], 2, boardsOf(['h2e2', 'b9c7', 'h0g2']));
    expect(rows.map((r) => r.depth)).toEqual([1, 0]);
    expect(rows[0].items.map((i) => [i.label, i.selected, i.path, i.ply])).toEqual([
      ['1', false, [0, 0], 2],
      ['2', true, [0, 1, 0], 2],
      ['3', false, [0, 2], 2],
    ]);
    expect(rows[1].items.map((i) => [i.label, i.selected, i.path, i.ply])).toEqual([
      ['1', true, [0, 0], 1],
      ['2', false, [1], 1],
    ]);
    // moves in notation on the board of the branch point
    expect(rows[1].items[0].move).not.toBe('h2e2');
  });

  it('shows the row at the end of the path only once the ply reaches it, and none without a board', () => {
    const tree = [n('h2e2', n('h9g7'), n('b9c7'))];
    expect(treeBranchRows(tree, [0], 0, boardsOf(['h2e2']))).toEqual([]);
    expect(treeBranchRows(tree, [0], 1, boardsOf(['h2e2'])).map((r) => r.depth)).toEqual([1]);
    expect(treeBranchRows(tree, [0], 1, boardsOf([]))).toEqual([]);
  });
});
