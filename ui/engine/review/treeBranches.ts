// The branch points of an imported game's move tree along the chosen path: one row per point with more
// than one choice, deepest first.

import type { Board } from '../../board/rules/model';
import { getSquare } from '../../board/rules/model';
import { notationFromMove } from '../../board/rules/notation';
import { parseUciMove } from '../../board/rules/uci';
import { extendPathMainline, treeChoicesAt, type MoveTreeNode } from '../../setup/import';
import { branchChoiceLabel } from './reviewText';

export interface BranchItem {
  label: string;
  /** The move in notation on the board of the branch point, else its UCI text. */
  move: string;
  selected: boolean;
  /** The path that follows this choice along its main line, and the ply to go to. */
  path: number[];
  ply: number;
}

export interface BranchRow {
  depth: number;
  items: BranchItem[];
}

function moveText(board: Board, uci: string): string {
  const move = parseUciMove(uci);
  const piece = move ? getSquare(board, move.from.col, move.from.row) : null;
  if (!move || !piece) return uci;
  try {
    return notationFromMove(board, move.from, move.to, piece);
  } catch {
    return uci;
  }
}

/** The rows, deepest first. The row at the path's end only once the ply has reached it. */
export function treeBranchRows(tree: readonly MoveTreeNode[], path: readonly number[], ply: number, boards: readonly Board[]): BranchRow[] {
  const rows: BranchRow[] = [];
  const last = ply >= path.length ? path.length : path.length - 1;
  for (let s = 0; s <= last; s++) {
    const prefix = path.slice(0, s);
    const choices = treeChoicesAt(tree, prefix);
    const board = boards[s];
    if (choices.length < 2 || !board) continue;
    rows.push({
      depth: s,
      items: choices.map((node, i) => ({
        label: branchChoiceLabel(i),
        move: moveText(board, node.uci),
        selected: path[s] === i,
        path: extendPathMainline(tree, prefix, i),
        ply: s + 1,
      })),
    });
  }
  return rows.reverse();
}

