// Helpers the record readers share: applying a checked move on a copy and building an importer's result.

import { boardToFen } from '../../board/rules/fen';
import { isMoveLegalForPlay } from '../../board/rules/legality';
import { type Board, type Coord, type Side, cloneBoard, getSquare, isOnBoard } from '../../board/rules/model';
import { mainlineFromTree } from './tree';
import type { GameInfo, ImportedGame, MoveTreeNode } from './types';

/**
 * The board after the move when the side may play it under the play rules (its king not left attacked);
 * null otherwise. The given board is not changed.
 */
export function playCheckedMove(board: Board, from: Coord, to: Coord, side: Side): Board | null {
  if (!isOnBoard(from.col, from.row) || !isOnBoard(to.col, to.row)) return null;
  const piece = getSquare(board, from.col, from.row);
  if (!piece || piece.side !== side) return null;
  if (!isMoveLegalForPlay(board, from, to, side).ok) return null;
  const next = cloneBoard(board);
  next[to.row][to.col] = piece;
  next[from.row][from.col] = null;
  return next;
}

/** An importer's result: the start position, its headers, the main line and the tree. */
export function importedGame(
  board: Board,
  side: Side,
  moveTree: MoveTreeNode[],
  title: string | undefined,
  gameInfo: GameInfo | undefined,
): ImportedGame {
  const game: ImportedGame = { fen: boardToFen(board, side), board, uciMoves: mainlineFromTree(moveTree), moveTree };
  if (title) game.title = title;
  if (gameInfo) game.gameInfo = gameInfo;
  return game;
}

/** Counts, for tests and diagnostics, the move lists that ended on a damaged or unplayable record. */
export interface ReadDiagnostics {
  faults: number;
}

/** One record of a binary move list, read for the board and side of its level. */
export interface MoveRecordStep {
  node: MoveTreeNode;
  /** The board after the move. */
  after: Board;
  /** The record's continuation follows now, as the list after the move. */
  children: boolean;
  /** Another move at this level follows after the continuation. */
  alternative: boolean;
}

/**
 * Builds a tree from a depth-first stream of move records without recursion. readNext reads the next record
 * for the board and side of the current level, or returns null when the current list ends there (no bytes
 * left, a terminator, or a record that cannot be played). A list that ends hands control back to the level
 * above, which goes on with an alternative when its last record announced one.
 */
export function readMoveRecords(
  board: Board,
  side: Side,
  readNext: (board: Board, side: Side) => MoveRecordStep | null,
): MoveTreeNode[] {
  const root: MoveTreeNode[] = [];
  const frames: { board: Board; side: Side; list: MoveTreeNode[]; alternative: boolean }[] = [
    { board, side, list: root, alternative: false },
  ];
  const endList = () => {
    frames.pop();
    while (frames.length > 0 && !frames[frames.length - 1].alternative) frames.pop();
  };
  while (frames.length > 0) {
    const frame = frames[frames.length - 1];
    const step = readNext(frame.board, frame.side);
    if (!step) {
      endList();
      continue;
    }
    frame.list.push(step.node);
    frame.alternative = step.alternative;
    if (step.children) {
      frames.push({ board: step.after, side: otherSideOf(frame.side), list: step.node.children, alternative: false });
    } else if (!step.alternative) {
      endList();
    }
  }
  return root;
}

function otherSideOf(side: Side): Side {
  return side === 'red' ? 'black' : 'red';
}
