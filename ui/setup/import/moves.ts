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

/** A record that was read but cannot be played; its flags still tell what follows it in the stream. */
export interface SkippedRecord {
  skipped: true;
  children: boolean;
  alternative: boolean;
}

export type RecordRead = MoveRecordStep | SkippedRecord | null;

/**
 * Builds a tree from a depth-first stream of move records without recursion. readNext reads the next record
 * for the board and side of the current level; with a null board it only reads the record's shape. It returns
 * null when the stream cannot go on there (no bytes left, a terminator, a comment running past the end).
 *
 * A record that cannot be played ends its list: it and the rest of its level are dropped. Their records are
 * still walked by their flags, so everything after them in the stream is read where its writer put it.
 */
export function readMoveRecords(
  board: Board,
  side: Side,
  readNext: (board: Board | null, side: Side) => RecordRead,
  diagnostics?: ReadDiagnostics,
): MoveTreeNode[] {
  const root: MoveTreeNode[] = [];
  type Frame = { board: Board | null; side: Side; list: MoveTreeNode[]; alternative: boolean };
  const frames: Frame[] = [{ board, side, list: root, alternative: false }];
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
    frame.alternative = step.alternative;
    let next: Frame | null = null;
    if ('skipped' in step) {
      if (frame.board && diagnostics) diagnostics.faults += 1;
      frame.board = null;
      if (step.children) next = { board: null, side: otherSideOf(frame.side), list: [], alternative: false };
    } else {
      frame.list.push(step.node);
      if (step.children) next = { board: step.after, side: otherSideOf(frame.side), list: step.node.children, alternative: false };
    }
    if (next) frames.push(next);
    else if (!step.alternative) endList();
  }
  return root;
}

function otherSideOf(side: Side): Side {
  return side === 'red' ? 'black' : 'red';
}
