// Small board builders for the rules tests: squares in UCI form, pieces as FEN letters (upper case = Red).

import { boardToFen } from './fen';
import { legalMovesFor } from './legality';
import { type Board, type Coord, type Side, TYPE_OF_FEN_LETTER, emptyBoard, initialBoard, otherSide, pieceOf } from './model';
import { uciToCoord } from './uci';

export function sq(text: string): Coord {
  const c = uciToCoord(text);
  if (!c) throw new Error(`bad square ${text}`);
  return c;
}

/** A board holding exactly the given pieces, e.g. boardWith({ e0: 'K', e9: 'k', a0: 'R' }). */
export function boardWith(pieces: Record<string, string>): Board {
  const board = emptyBoard();
  for (const [square, letter] of Object.entries(pieces)) {
    const { col, row } = sq(square);
    const type = TYPE_OF_FEN_LETTER[letter.toLowerCase()];
    if (!type) throw new Error(`bad piece ${letter}`);
    board[row][col] = pieceOf(type, letter === letter.toLowerCase() ? 'black' : 'red');
  }
  return board;
}

/** A small deterministic generator (mulberry32) so random playouts are the same on every run. */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Leaf count of the legal-move tree to the given depth (the board is changed and put back). */
export function perft(board: Board, side: Side, depth: number): number {
  const moves = legalMovesFor(board, side);
  if (depth <= 1) return depth === 1 ? moves.length : 1;
  let nodes = 0;
  for (const { from, to } of moves) {
    const piece = board[from.row][from.col];
    const captured = board[to.row][to.col];
    board[to.row][to.col] = piece;
    board[from.row][from.col] = null;
    nodes += perft(board, otherSide(side), depth - 1);
    board[from.row][from.col] = piece;
    board[to.row][to.col] = captured;
  }
  return nodes;
}

/**
 * Positions reached by seeded random play from the start, as FEN with the side to move. With a capture bias,
 * captures are preferred that often, so that the sample also holds open, thinned-out positions.
 */
export function randomPlayPositions(count: number, seed: number, captureBias = 0.5, every = 3, maxPlies = 140): string[] {
  const random = seededRandom(seed);
  const out: string[] = [];
  while (out.length < count) {
    const board = initialBoard();
    let side: Side = 'red';
    for (let ply = 0; ply < maxPlies && out.length < count; ply++) {
      if (ply % every === every - 1) out.push(boardToFen(board, side));
      const moves = legalMovesFor(board, side);
      if (moves.length === 0) break;
      const captures = moves.filter((m) => board[m.to.row][m.to.col]);
      const pool = captures.length > 0 && random() < captureBias ? captures : moves;
      const { from, to } = pool[Math.floor(random() * pool.length)];
      board[to.row][to.col] = board[from.row][from.col];
      board[from.row][from.col] = null;
      side = otherSide(side);
    }
  }
  return out;
}
