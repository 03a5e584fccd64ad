// FEN reader and writer. Ranks run from Black's back rank (board row 9) down to Red's (row 0); letters
// r n b a k c p, upper case for Red; side "w" (Red) or "b" (Black).

import { type Board, type Side, FEN_LETTER, TYPE_OF_FEN_LETTER, emptyBoard, getSquare, pieceOf } from './model';

/** The error `boardFromFen` raises; its message is the Vietnamese text shown to the user. */
export class FenError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'FenError';
  }
}

/** Reads the placement field of a FEN. Throws a `FenError` for a wrong rank count or an unknown character. */
export function boardFromFen(fen: string): Board {
  const placement = String(fen ?? '').trim().split(/\s+/)[0] ?? '';
  const ranks = placement.split('/');
  if (ranks.length !== 10) throw new FenError(`FEN không hợp lệ: cần 10 hàng, có ${ranks.length}`);
  const board = emptyBoard();
  for (let k = 0; k < 10; k++) {
    const row = 9 - k;
    let col = 0;
    for (const ch of ranks[k]) {
      if (col > 8) break; // the rest of an over-long rank is ignored
      if (ch >= '1' && ch <= '9') {
        col += ch.charCodeAt(0) - 48;
        continue;
      }
      const lower = ch.toLowerCase();
      const type = Object.hasOwn(TYPE_OF_FEN_LETTER, lower) ? TYPE_OF_FEN_LETTER[lower] : undefined;
      if (!type) throw new FenError(`FEN ký tự không hợp lệ: '${ch}'`);
      board[row][col] = pieceOf(type, ch === lower ? 'black' : 'red');
      col += 1;
    }
  }
  return board;
}

/** The placement field alone: rows 9 down to 0, runs of empty cells as their length. */
export function boardToPlacement(board: Board): string {
  const ranks: string[] = [];
  for (let row = 9; row >= 0; row--) {
    let text = '';
    let empty = 0;
    for (let col = 0; col < 9; col++) {
      const p = getSquare(board, col, row);
      if (!p) {
        empty += 1;
        continue;
      }
      if (empty) text += String(empty);
      empty = 0;
      const letter = FEN_LETTER[p.type];
      text += p.side === 'red' ? letter.toUpperCase() : letter;
    }
    if (empty) text += String(empty);
    ranks.push(text);
  }
  return ranks.join('/');
}

/** "{placement} {w|b} - - 0 {moveNumber}": the halfmove clock is always 0, castling and en passant "-". */
export function boardToFen(board: Board, side: Side, moveNumber = 1): string {
  return `${boardToPlacement(board)} ${side === 'red' ? 'w' : 'b'} - - 0 ${moveNumber}`;
}

/** "red" for a second field "w", "black" for "b", else null (a missing field included). */
export function sideFromFen(fen: string): Side | null {
  const field = String(fen ?? '').trim().split(/\s+/)[1];
  if (field === 'w') return 'red';
  if (field === 'b') return 'black';
  return null;
}

export const INITIAL_FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
