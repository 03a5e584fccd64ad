import {
  findKing,
  hasLegalMove,
  isCheckmated,
  isInCheck,
  isMoveLegal,
  isMoveLegalForPlay,
  isSquareAttacked,
  kingsFaceEachOther,
  legalMovesFor,
  countPiecesBetween,
} from './legality';
import { type Board, type Coord, type Side, cloneBoard, initialBoard } from './model';
import { moveToUci } from './uci';
import { boardWith, sq } from './testBoards';

// Kings on different files, so they never face each other unless a case wants them to.
const K = { d0: 'K', f9: 'k' };

type Case = [label: string, pieces: Record<string, string>, from: Coord | string, to: Coord | string, side: Side, reason: string];

const coord = (c: Coord | string) => (typeof c === 'string' ? sq(c) : c);

const refused: Case[] = [
  ['same square', { ...K, a0: 'R' }, 'a0', 'a0', 'red', 'Điểm đi trùng điểm đến'],
  ['start off the board', { ...K }, { col: 9, row: 0 }, 'a0', 'red', 'Tọa độ xuất phát ngoài bàn'],
  ['destination off the board', { ...K, a0: 'R' }, 'a0', { col: 0, row: 10 }, 'red', 'Tọa độ đích ngoài bàn'],
  ['empty start', { ...K }, 'c3', 'c4', 'red', 'Không có quân tại (2,3)'],
  ['other side', { ...K, a9: 'r' }, 'a9', 'a8', 'red', 'Quân xuất phát không thuộc bên đang đi'],
  ['own piece on target', { ...K, a0: 'R', a3: 'P' }, 'a0', 'a3', 'red', 'Ô đích có quân cùng bên'],
  ['rook diagonal', { ...K, a0: 'R' }, 'a0', 'b1', 'red', 'Xe chỉ đi ngang hoặc dọc'],
  ['rook blocked', { ...K, a0: 'R', a2: 'p' }, 'a0', 'a5', 'red', 'Đường đi của Xe bị chặn'],
  ['cannon diagonal', { ...K, b2: 'C' }, 'b2', 'c3', 'red', 'Pháo chỉ đi ngang hoặc dọc'],
  ['cannon jumps two to capture', { ...K, b2: 'C', b4: 'p', b5: 'P', b7: 'c' }, 'b2', 'b7', 'red', 'Pháo ăn quân phải nhảy qua đúng 1 quân'],
  ['cannon captures without a screen', { ...K, b2: 'C', b3: 'p' }, 'b2', 'b3', 'red', 'Pháo ăn quân phải nhảy qua đúng 1 quân'],
  ['cannon jumps without capturing', { ...K, b2: 'C', b4: 'p' }, 'b2', 'b6', 'red', 'Pháo đi không ăn phải đi thẳng, không chướng'],
  ['horse straight', { ...K, b0: 'N' }, 'b0', 'b2', 'red', 'Mã đi hình chữ L (1×2 hoặc 2×1)'],
  ['horse leg on the long side', { ...K, b0: 'N', b1: 'p' }, 'b0', 'c2', 'red', 'Chân Mã bị cản'],
  ['horse leg on the short side', { ...K, b0: 'N', c0: 'B' }, 'b0', 'd1', 'red', 'Chân Mã bị cản'],
  ['black horse leg', { ...K, h9: 'n', h8: 'P' }, 'h9', 'g7', 'black', 'Chân Mã bị cản'],
  ['elephant one step', { ...K, c0: 'B' }, 'c0', 'd1', 'red', 'Tượng đi chéo 2 ô'],
  ['red elephant crossing', { ...K, c4: 'B' }, 'c4', 'e6', 'red', 'Tượng Đỏ không qua sông'],
  ['black elephant crossing', { ...K, c5: 'b' }, 'c5', 'e3', 'black', 'Tượng Đen không qua sông'],
  ['elephant eye', { ...K, c0: 'B', d1: 'p' }, 'c0', 'e2', 'red', 'Mắt Tượng bị cản'],
  ['advisor straight', { ...K, e1: 'A' }, 'e1', 'e2', 'red', 'Sĩ đi chéo 1 ô'],
  ['advisor outside the palace', { ...K, c1: 'A' }, 'c1', 'd2', 'red', 'Sĩ không ở trong cung'],
  ['advisor leaving the palace', { ...K, d2: 'A' }, 'd2', 'c3', 'red', 'Sĩ không ra khỏi cung'],
  ['black advisor leaving the palace', { ...K, f7: 'a' }, 'f7', 'g6', 'black', 'Sĩ không ra khỏi cung'],
  ['king two steps', { e0: 'K', f9: 'k' }, 'e0', 'e2', 'red', 'Tướng chỉ đi 1 ô ngang hoặc dọc trong cung'],
  ['king diagonal', { e0: 'K', f9: 'k' }, 'e0', 'd1', 'red', 'Tướng chỉ đi 1 ô ngang hoặc dọc trong cung'],
  ['king outside the palace', { c0: 'K', f9: 'k' }, 'c0', 'd0', 'red', 'Tướng không ở trong cung'],
  ['king leaving the palace', { ...K }, 'd0', 'c0', 'red', 'Tướng không ra khỏi cung'],
  ['black king leaving the palace', { d0: 'K', e7: 'k' }, 'e7', 'e6', 'black', 'Tướng không ra khỏi cung'],
  ['red pawn backwards', { ...K, a6: 'P' }, 'a6', 'a5', 'red', 'Tốt không được lùi'],
  ['black pawn backwards', { ...K, a6: 'p' }, 'a6', 'a7', 'black', 'Tốt không được lùi'],
  ['crossed pawn two files', { ...K, e6: 'P' }, 'e6', 'g6', 'red', 'Tốt đi ngang chỉ 1 lộ'],
  ['uncrossed pawn sideways', { ...K, e3: 'P' }, 'e3', 'd3', 'red', 'Tốt chưa qua sông không được đi ngang'],
  ['uncrossed black pawn sideways', { ...K, c6: 'p' }, 'c6', 'b6', 'black', 'Tốt chưa qua sông không được đi ngang'],
  ['pawn two forward', { ...K, e3: 'P' }, 'e3', 'e5', 'red', 'Tốt tiến chỉ 1 ô theo hướng tiến'],
  ['pawn diagonal forward', { ...K, e5: 'P' }, 'e5', 'f6', 'red', 'Tốt tiến chỉ 1 ô theo hướng tiến'],
  ['only piece between the kings leaves', { e0: 'K', e9: 'k', e5: 'R' }, 'e5', 'a5', 'red', 'Tướng đối mặt (không hợp lệ)'],
  ['king steps onto the open file', { d0: 'K', e9: 'k' }, 'd0', 'e0', 'red', 'Tướng đối mặt (không hợp lệ)'],
];

describe('isMoveLegal', () => {
  it.each(refused)('refuses: %s', (_label, pieces, from, to, side, reason) => {
    const board = boardWith(pieces);
    const before = cloneBoard(board);
    expect(isMoveLegal(board, coord(from), coord(to), side)).toEqual({ ok: false, reason });
    expect(board).toEqual(before);
  });

  it('names an unknown piece type', () => {
    const board = boardWith(K);
    board[0][0] = { type: 'Q', side: 'red' } as never;
    expect(isMoveLegal(board, sq('a0'), sq('a1'), 'red')).toEqual({ ok: false, reason: 'Loại quân không hỗ trợ: Q' });
  });

  it.each([
    ['rook capture', { ...K, a0: 'R', a7: 'p' }, 'a0', 'a7', 'red', { type: 'C', side: 'black' }],
    ['cannon capture over one screen', { ...K, b2: 'C', b4: 'p', b7: 'n' }, 'b2', 'b7', 'red', { type: 'M', side: 'black' }],
    ['horse jump', { ...K, b9: 'n' }, 'b9', 'c7', 'black', undefined],
    ['crossed pawn sideways', { ...K, e6: 'P' }, 'e6', 'f6', 'red', undefined],
    ['black pawn forward', { ...K, e6: 'p' }, 'e6', 'e5', 'black', undefined],
    ['elephant on its own side', { ...K, g9: 'b' }, 'g9', 'e7', 'black', undefined],
    ['advisor in the palace', { ...K, e1: 'A' }, 'e1', 'f2', 'red', undefined],
  ] as const)('accepts: %s', (_label, pieces, from, to, side, captured) => {
    const result = isMoveLegal(boardWith(pieces), sq(from), sq(to), side);
    expect(result.ok).toBe(true);
    if (result.ok) {
      expect(result.from).toEqual(sq(from));
      expect(result.to).toEqual(sq(to));
      expect(result.captured).toEqual(captured);
    }
  });

  it('accepts a piece that is not the shared object and a frozen board', () => {
    const board = boardWith(K);
    board[0][0] = { type: 'X', side: 'red' };
    expect(isMoveLegal(board, sq('a0'), sq('a9'), 'red').ok).toBe(true);
    const frozen = Object.freeze(initialBoard().map((row) => Object.freeze(row))) as Board;
    expect(isMoveLegalForPlay(frozen, sq('h2'), sq('e2'), 'red').ok).toBe(true);
    expect(legalMovesFor(frozen, 'red')).toHaveLength(44);
  });
});

describe('check and play legality', () => {
  it('refuses for play a move that leaves the own king attacked', () => {
    // The red rook on e3 shields its king from the black rook on e8.
    const board = boardWith({ e0: 'K', e3: 'R', e8: 'r', d9: 'k' });
    expect(isMoveLegal(board, sq('e3'), sq('a3'), 'red').ok).toBe(true);
    expect(isMoveLegalForPlay(board, sq('e3'), sq('a3'), 'red')).toEqual({ ok: false, reason: 'Tướng vẫn bị chiếu sau nước đi' });
    expect(isMoveLegalForPlay(board, sq('e3'), sq('e8'), 'red')).toEqual({
      ok: true,
      from: sq('e3'),
      to: sq('e8'),
      captured: { type: 'X', side: 'black' },
    });
  });

  it('never refuses a side without a king for check', () => {
    const board = boardWith({ e3: 'R', e8: 'r', d9: 'k' });
    expect(isMoveLegalForPlay(board, sq('e3'), sq('a3'), 'red').ok).toBe(true);
  });

  it('finds attacks by every piece kind', () => {
    const cases: [Record<string, string>, boolean][] = [
      [{ e0: 'K', e5: 'r', d9: 'k' }, true],
      [{ e0: 'K', e5: 'c', e3: 'P', d9: 'k' }, true],
      [{ e0: 'K', e5: 'c', d9: 'k' }, false],
      [{ e0: 'K', d2: 'n', d9: 'k' }, true],
      [{ e0: 'K', d2: 'n', d1: 'A', d9: 'k' }, false],
      [{ e0: 'K', e1: 'p', d9: 'k' }, true],
      [{ e0: 'K', d0: 'p', d9: 'k' }, true],
      [{ e1: 'K', e0: 'p', d9: 'k' }, false],
    ];
    for (const [pieces, expected] of cases) {
      const board = boardWith(pieces);
      expect(isInCheck(board, 'red'), JSON.stringify(pieces)).toBe(expected);
      expect(isSquareAttacked(board, findKing(board, 'red')!, 'black')).toBe(expected);
    }
  });

  it('treats facing kings as a forbidden move, not as an attack', () => {
    const board = boardWith({ e0: 'K', e9: 'k' });
    expect(kingsFaceEachOther(board)).toBe(true);
    expect(isInCheck(board, 'red')).toBe(false);
    expect(kingsFaceEachOther(boardWith({ e0: 'K', e9: 'k', e4: 'p' }))).toBe(false);
    expect(kingsFaceEachOther(boardWith({ e0: 'K' }))).toBe(false);
  });

  it('counts pieces between squares on a line only', () => {
    const board = boardWith({ a0: 'R', a3: 'p', a5: 'P', c0: 'B' });
    expect(countPiecesBetween(board, sq('a0'), sq('a9'))).toBe(2);
    expect(countPiecesBetween(board, sq('a0'), sq('i0'))).toBe(1);
    expect(countPiecesBetween(board, sq('a0'), sq('c2'))).toBe(0);
  });

  it('reports the first king found and a missing king', () => {
    expect(findKing(initialBoard(), 'black')).toEqual(sq('e9'));
    expect(findKing(boardWith({ e9: 'k' }), 'red')).toBeNull();
  });
});

describe('legal moves and loss', () => {
  it('lists the start moves in scanning order', () => {
    const moves = legalMovesFor(initialBoard(), 'red').map((m) => moveToUci(m.from, m.to));
    expect(moves).toHaveLength(44);
    expect(moves.slice(0, 4)).toEqual(['a0a1', 'a0a2', 'b0a2', 'b0c2']);
    expect(hasLegalMove(initialBoard(), 'black')).toBe(true);
    expect(isCheckmated(initialBoard(), 'red')).toBe(false);
  });

  it('counts a side without a legal move as lost even when not in check', () => {
    // Black's king: d9 faces the red king, e8 is covered by the rook, f9 by the crossed pawn.
    const board = boardWith({ d0: 'K', e9: 'k', i8: 'R', g9: 'P' });
    expect(isInCheck(board, 'black')).toBe(false);
    expect(hasLegalMove(board, 'black')).toBe(false);
    expect(legalMovesFor(board, 'black')).toEqual([]);
    expect(isCheckmated(board, 'black')).toBe(true);
  });

  it('counts a mated side as lost', () => {
    // Two rooks on the eighth and ninth rank.
    const board = boardWith({ d0: 'K', e9: 'k', a9: 'R', b8: 'R' });
    expect(isInCheck(board, 'black')).toBe(true);
    expect(isCheckmated(board, 'black')).toBe(true);
  });

  it('counts a side without a king as lost and not in check', () => {
    const board = boardWith({ d0: 'K', a9: 'r' });
    expect(isCheckmated(board, 'black')).toBe(true);
    expect(isInCheck(board, 'black')).toBe(false);
  });

  it('gives only moves that get out of check', () => {
    const board = boardWith({ e0: 'K', a0: 'R', e7: 'r', d9: 'k', c2: 'B' });
    const moves = legalMovesFor(board, 'red').map((m) => moveToUci(m.from, m.to));
    // e0d0 would face the black king on d9; the rook cannot reach the e-file between the kings.
    expect(moves.sort()).toEqual(['c2e4', 'e0f0']);
  });
});
