// The lines of one engine search, built only from a board (through the FEN writer), moves on the board
// (through the UCI move writer) and integer options: no caller text ever reaches the engine.

import { boardToFen } from '../../board/rules/fen';
import { type Board, type BoardMove, type Coord, type Side, isOnBoard, isWellFormedBoard } from '../../board/rules/model';
import { moveToUci } from '../../board/rules/uci';

export const MULTIPV_LIMIT = 500;
export const DEPTH_LIMIT = 245;
/** About 24 days: longer would overflow the engine's millisecond clock. */
export const MOVETIME_LIMIT_MS = 2_000_000_000;

export interface EngineSearch {
  /** The start position and its side to move. */
  board: Board;
  side: Side;
  /** Moves played from the start position (each already applied with the rules by the caller). */
  moves: readonly BoardMove[];
  /** Number of lines (MultiPV); 1 when not given. */
  multiPv?: number;
  depth?: number | null;
  movetimeMs?: number | null;
  /** Root moves the search may choose from. */
  searchmoves?: readonly BoardMove[] | null;
  /** The engine's thread count for this search (sent before it); the engine keeps it afterwards. */
  threads?: number | null;
  /** Clear the engine's hash before the search ("ucinewgame"), so that nothing searched before shapes it. */
  freshHash?: boolean;
}

export class EngineCommandError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'EngineCommandError';
  }
}

function integerIn(value: unknown, min: number, max: number, what: string): number {
  if (typeof value !== 'number' || !Number.isInteger(value) || value < min || value > max) {
    throw new EngineCommandError(`${what} must be an integer from ${min} to ${max}`);
  }
  return value;
}

function squareOk(c: Coord | undefined): boolean {
  return c != null && Number.isInteger(c.col) && Number.isInteger(c.row) && isOnBoard(c.col, c.row);
}

function uciOf(move: BoardMove): string {
  if (!move || !squareOk(move.from) || !squareOk(move.to)) throw new EngineCommandError('a move lies off the board');
  return moveToUci(move.from, move.to);
}

/** "position fen …[ moves …]". */
export function positionCommand(board: Board, side: Side, moves: readonly BoardMove[]): string {
  if (!isWellFormedBoard(board)) throw new EngineCommandError('the board is not a 10 by 9 board');
  if (side !== 'red' && side !== 'black') throw new EngineCommandError('unknown side to move');
  const fen = boardToFen(board, side);
  return moves.length > 0 ? `position fen ${fen} moves ${moves.map(uciOf).join(' ')}` : `position fen ${fen}`;
}

/** "go depth D[ movetime T][ searchmoves …]" (or "go movetime T" without a depth). */
export function goCommand(search: Pick<EngineSearch, 'depth' | 'movetimeMs' | 'searchmoves'>): string {
  const parts = ['go'];
  if (search.depth != null) parts.push('depth', String(integerIn(search.depth, 1, DEPTH_LIMIT, 'depth')));
  if (search.movetimeMs != null) {
    parts.push('movetime', String(integerIn(search.movetimeMs, 1, MOVETIME_LIMIT_MS, 'movetime')));
  }
  if (parts.length === 1) throw new EngineCommandError('a search needs a depth or a move time');
  if (search.searchmoves && search.searchmoves.length > 0) parts.push('searchmoves', ...search.searchmoves.map(uciOf));
  return parts.join(' ');
}

/**
 * The lines of a search: the thread count and "ucinewgame" when asked for, then MultiPV, the position and
 * go. Throws `EngineCommandError` on bad input.
 */
export function searchCommandLines(search: EngineSearch): string[] {
  const multiPv = integerIn(search.multiPv ?? 1, 1, MULTIPV_LIMIT, 'MultiPV');
  const lines: string[] = [];
  if (search.threads != null) lines.push(`setoption name Threads value ${integerIn(search.threads, 1, 1024, 'Threads')}`);
  if (search.freshHash) lines.push('ucinewgame');
  lines.push(`setoption name MultiPV value ${multiPv}`, positionCommand(search.board, search.side, search.moves), goCommand(search));
  return lines;
}

/** "setoption name Hash value N" for an integer size in MB. */
export function hashOptionCommand(hashMb: number): string {
  return `setoption name Hash value ${integerIn(hashMb, 1, 65536, 'Hash')}`;
}
