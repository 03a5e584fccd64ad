// Helpers the record readers share: applying a checked move on a copy and building an importer's result.

import { boardToFen } from '../../board/rules/fen';
import { isMoveLegalForPlay } from '../../board/rules/legality';
import { type Board, type Coord, type Side, cloneBoard, getSquare, isOnBoard } from '../../board/rules/model';
import { mainlineFromTree } from './tree';
import type { StopLog } from './problems';
import type { GameInfo, ImportProblem, ImportedGame, MoveTreeNode } from './types';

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
  problems?: readonly ImportProblem[],
): ImportedGame {
  const game: ImportedGame = { fen: boardToFen(board, side), board, uciMoves: mainlineFromTree(moveTree), moveTree };
  if (title) game.title = title;
  if (gameInfo) game.gameInfo = gameInfo;
  if (problems && problems.length > 0) game.problems = [...problems];
  return game;
}

/** The games of a library file; problems lists what invalidCount counts, each with its game number. */
export interface ImportedLibrary {
  ok: ImportedGame[];
  invalidCount: number;
  problems: ImportProblem[];
  libName?: string;
}

/** The game with its place in the file written on each of its problems. */
export function numberedGame(game: ImportedGame, place: number): ImportedGame {
  if (game.problems) game.problems = game.problems.map((p) => ({ ...p, game: place }));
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

/** null: the list ends here as written; "broken": the stream cannot go on (a record or comment past the end). */
export type RecordRead = MoveRecordStep | SkippedRecord | 'broken' | null;

/**
 * Builds a tree from a depth-first stream of move records without recursion. readNext reads the next record
 * for the board and side of the current level; with a null board it only reads the record's shape. It returns
 * null when the stream cannot go on there (no bytes left, a terminator, a comment running past the end).
 *
 * A record that cannot be played ends its list: it and the rest of its level are dropped, and the stop is
 * logged with its half-move (the depth of its level). Their records are still walked by their flags, so
 * everything after them in the stream is read where its writer put it.
 */
export function readMoveRecords(
  board: Board,
  side: Side,
  readNext: (board: Board | null, side: Side) => RecordRead,
  diagnostics?: ReadDiagnostics,
  stops?: StopLog,
): MoveTreeNode[] {
  const root: MoveTreeNode[] = [];
  // main: every move leading to this level is a first child, so a first move here continues the main line.
  type Frame = { board: Board | null; side: Side; list: MoveTreeNode[]; alternative: boolean; main: boolean };
  const frames: Frame[] = [{ board, side, list: root, alternative: false, main: true }];
  const endList = () => {
    frames.pop();
    while (frames.length > 0 && !frames[frames.length - 1].alternative) frames.pop();
  };
  const stopHere = (frame: Frame) => {
    if (!frame.board) return;
    if (diagnostics) diagnostics.faults += 1;
    stops?.stop(frames.length, !(frame.main && frame.list.length === 0));
  };
  while (frames.length > 0) {
    const frame = frames[frames.length - 1];
    const step = readNext(frame.board, frame.side);
    if (!step || step === 'broken') {
      if (step === 'broken') stopHere(frame);
      endList();
      continue;
    }
    frame.alternative = step.alternative;
    let next: Frame | null = null;
    if ('skipped' in step) {
      stopHere(frame);
      frame.board = null;
      if (step.children) next = { board: null, side: otherSideOf(frame.side), list: [], alternative: false, main: false };
    } else {
      frame.list.push(step.node);
      const main = frame.main && frame.list.length === 1;
      if (step.children) next = { board: step.after, side: otherSideOf(frame.side), list: step.node.children, alternative: false, main };
    }
    if (next) frames.push(next);
    else if (!step.alternative) endList();
  }
  return root;
}

function otherSideOf(side: Side): Side {
  return side === 'red' ? 'black' : 'red';
}
