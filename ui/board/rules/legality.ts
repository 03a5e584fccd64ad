// Piece rules, facing kings, check and legal moves. Everything is answered by scanning the board: there are
// no attack tables or per-piece move patterns, each piece is tried against every other square.
//
// For speed the tests try a move by changing the board in place and putting it back before they return; a
// caller never sees a changed board.

import {
  type Board,
  type BoardMove,
  type Coord,
  type MoveCheck,
  type Piece,
  type Side,
  isInPalace,
  isOnBoard,
  isWellFormedBoard,
  normalizeBoard,
  otherSide,
} from './model';

export const REASON = {
  sameSquare: 'Điểm đi trùng điểm đến',
  fromOffBoard: 'Tọa độ xuất phát ngoài bàn',
  toOffBoard: 'Tọa độ đích ngoài bàn',
  wrongSide: 'Quân xuất phát không thuộc bên đang đi',
  ownPieceOnTarget: 'Ô đích có quân cùng bên',
  rookLine: 'Xe chỉ đi ngang hoặc dọc',
  rookBlocked: 'Đường đi của Xe bị chặn',
  cannonLine: 'Pháo chỉ đi ngang hoặc dọc',
  cannonCaptureScreen: 'Pháo ăn quân phải nhảy qua đúng 1 quân',
  cannonMoveBlocked: 'Pháo đi không ăn phải đi thẳng, không chướng',
  horseShape: 'Mã đi hình chữ L (1×2 hoặc 2×1)',
  horseLeg: 'Chân Mã bị cản',
  elephantShape: 'Tượng đi chéo 2 ô',
  elephantRedRiver: 'Tượng Đỏ không qua sông',
  elephantBlackRiver: 'Tượng Đen không qua sông',
  elephantEye: 'Mắt Tượng bị cản',
  advisorShape: 'Sĩ đi chéo 1 ô',
  advisorNotInPalace: 'Sĩ không ở trong cung',
  advisorLeavesPalace: 'Sĩ không ra khỏi cung',
  kingStep: 'Tướng chỉ đi 1 ô ngang hoặc dọc trong cung',
  kingNotInPalace: 'Tướng không ở trong cung',
  kingLeavesPalace: 'Tướng không ra khỏi cung',
  pawnBackwards: 'Tốt không được lùi',
  pawnSidewaysOne: 'Tốt đi ngang chỉ 1 lộ',
  pawnSidewaysUncrossed: 'Tốt chưa qua sông không được đi ngang',
  pawnForwardOne: 'Tốt tiến chỉ 1 ô theo hướng tiến',
  kingsFacing: 'Tướng đối mặt (không hợp lệ)',
  stillInCheck: 'Tướng vẫn bị chiếu sau nước đi',
} as const;

export function noPieceReason(col: number, row: number): string {
  return `Không có quân tại (${col},${row})`;
}

export function unsupportedTypeReason(type: string): string {
  return `Loại quân không hỗ trợ: ${type}`;
}

/**
 * A board the fast paths may index and briefly change: a well-formed board with unfrozen rows as it is,
 * anything else as a normalised copy.
 */
function usable(board: Board): Board {
  if (!isWellFormedBoard(board) || Object.isFrozen(board)) return normalizeBoard(board);
  for (let r = 0; r < 10; r++) if (Object.isFrozen(board[r])) return normalizeBoard(board);
  return board;
}

/** Occupied squares strictly between two squares on a common column or row; zero otherwise. */
export function countPiecesBetween(board: Board, from: Coord, to: Coord): number {
  const b = usable(board);
  return countBetween(b, from.col, from.row, to.col, to.row);
}

function countBetween(b: Board, fc: number, fr: number, tc: number, tr: number): number {
  let n = 0;
  if (fc === tc) {
    const lo = Math.min(fr, tr);
    const hi = Math.max(fr, tr);
    for (let r = lo + 1; r < hi; r++) if (b[r][fc]) n++;
  } else if (fr === tr) {
    const row = b[fr];
    const lo = Math.min(fc, tc);
    const hi = Math.max(fc, tc);
    for (let c = lo + 1; c < hi; c++) if (row[c]) n++;
  }
  return n;
}

/** The movement rule of the piece; null when the move passes, else the reason text. */
function pieceRuleReason(b: Board, piece: Piece, fc: number, fr: number, tc: number, tr: number): string | null {
  const target = b[tr][tc];
  const side = piece.side;
  if (target && target.side === side) return REASON.ownPieceOnTarget;
  const dc = Math.abs(tc - fc);
  const dr = Math.abs(tr - fr);
  switch (piece.type) {
    case 'X':
      if (dc > 0 && dr > 0) return REASON.rookLine;
      if (countBetween(b, fc, fr, tc, tr) > 0) return REASON.rookBlocked;
      return null;
    case 'P': {
      if (dc > 0 && dr > 0) return REASON.cannonLine;
      const between = countBetween(b, fc, fr, tc, tr);
      if (target) {
        if (between !== 1) return REASON.cannonCaptureScreen;
      } else if (between > 0) return REASON.cannonMoveBlocked;
      return null;
    }
    case 'M': {
      if (!((dc === 1 && dr === 2) || (dc === 2 && dr === 1))) return REASON.horseShape;
      const leg = dc === 1 ? b[fr + Math.sign(tr - fr)][fc] : b[fr][fc + Math.sign(tc - fc)];
      if (leg) return REASON.horseLeg;
      return null;
    }
    case 'T':
      if (dc !== 2 || dr !== 2) return REASON.elephantShape;
      if (side === 'red' && (fr > 4 || tr > 4)) return REASON.elephantRedRiver;
      if (side === 'black' && (fr < 5 || tr < 5)) return REASON.elephantBlackRiver;
      if (b[(fr + tr) >> 1][(fc + tc) >> 1]) return REASON.elephantEye;
      return null;
    case 'S':
      if (dc !== 1 || dr !== 1) return REASON.advisorShape;
      if (!isInPalace(fc, fr, side)) return REASON.advisorNotInPalace;
      if (!isInPalace(tc, tr, side)) return REASON.advisorLeavesPalace;
      return null;
    case 'Tg':
      if (dc + dr !== 1) return REASON.kingStep;
      if (!isInPalace(fc, fr, side)) return REASON.kingNotInPalace;
      if (!isInPalace(tc, tr, side)) return REASON.kingLeavesPalace;
      return null;
    case 'C': {
      const forward = side === 'red' ? tr > fr : tr < fr;
      if (!forward && tr !== fr) return REASON.pawnBackwards;
      if (tr === fr) {
        const crossed = side === 'red' ? fr >= 5 : fr <= 4;
        if (crossed) return dc === 1 ? null : REASON.pawnSidewaysOne;
        return REASON.pawnSidewaysUncrossed;
      }
      if (dc !== 0 || dr !== 1) return REASON.pawnForwardOne;
      return null;
    }
    default:
      return unsupportedTypeReason(String((piece as { type: unknown }).type));
  }
}

/** Kings face each other: both on one column with nothing between (the last king of a side found counts). */
function facing(b: Board): boolean {
  let rc = -1;
  let rr = -1;
  let bc = -1;
  let br = -1;
  for (let r = 0; r < 10; r++) {
    const row = b[r];
    // Kings can only be anywhere on a hand-made board, so the whole board is scanned.
    for (let c = 0; c < 9; c++) {
      const p = row[c];
      if (p && p.type === 'Tg') {
        if (p.side === 'red') {
          rc = c;
          rr = r;
        } else {
          bc = c;
          br = r;
        }
      }
    }
  }
  if (rc < 0 || bc < 0 || rc !== bc) return false;
  return countBetween(b, rc, rr, bc, br) === 0;
}

export function kingsFaceEachOther(board: Board): boolean {
  return facing(usable(board));
}

function findKingIn(b: Board, side: Side): Coord | null {
  for (let r = 0; r < 10; r++) {
    const row = b[r];
    for (let c = 0; c < 9; c++) {
      const p = row[c];
      if (p && p.type === 'Tg' && p.side === side) return { col: c, row: r };
    }
  }
  return null;
}

/** The side's king (first found scanning rows 0-9, columns 0-8), or null. */
export function findKing(board: Board, side: Side): Coord | null {
  return findKingIn(usable(board), side);
}

/**
 * Steps 5-7 of the legality test on a usable board, for a piece of the moving side already found on from:
 * the piece rule, then facing kings after the move. Returns null when legal, else the reason.
 */
function ruleAndFacing(b: Board, piece: Piece, fc: number, fr: number, tc: number, tr: number): string | null {
  const reason = pieceRuleReason(b, piece, fc, fr, tc, tr);
  if (reason) return reason;
  const captured = b[tr][tc];
  b[tr][tc] = piece;
  b[fr][fc] = null;
  const face = facing(b);
  b[fr][fc] = piece;
  b[tr][tc] = captured;
  return face ? REASON.kingsFacing : null;
}

function checkMove(b: Board, from: Coord, to: Coord, side: Side): MoveCheck {
  if (from.col === to.col && from.row === to.row) return { ok: false, reason: REASON.sameSquare };
  if (!isOnBoard(from.col, from.row)) return { ok: false, reason: REASON.fromOffBoard };
  if (!isOnBoard(to.col, to.row)) return { ok: false, reason: REASON.toOffBoard };
  const piece = b[from.row][from.col];
  if (!piece) return { ok: false, reason: noPieceReason(from.col, from.row) };
  if (piece.side !== side) return { ok: false, reason: REASON.wrongSide };
  const reason = ruleAndFacing(b, piece, from.col, from.row, to.col, to.row);
  if (reason) return { ok: false, reason };
  const captured = b[to.row][to.col];
  const result: MoveCheck = { ok: true, from: { col: from.col, row: from.row }, to: { col: to.col, row: to.row } };
  if (captured) result.captured = captured;
  return result;
}

/** The piece rules and the facing-kings rule, without asking whether the mover's king is left attacked. */
export function isMoveLegal(board: Board, from: Coord, to: Coord, side: Side): MoveCheck {
  return checkMove(usable(board), from, to, side);
}

/** Whether some piece of bySide (rows 0-9, columns 0-8) passes the legality test onto the square. */
function attacked(b: Board, col: number, row: number, bySide: Side): boolean {
  for (let r = 0; r < 10; r++) {
    const cells = b[r];
    for (let c = 0; c < 9; c++) {
      const p = cells[c];
      if (!p || p.side !== bySide || (c === col && r === row)) continue;
      if (ruleAndFacing(b, p, c, r, col, row) === null) return true;
    }
  }
  return false;
}

export function isSquareAttacked(board: Board, square: Coord, bySide: Side): boolean {
  if (!isOnBoard(square.col, square.row)) return false;
  return attacked(usable(board), square.col, square.row, bySide);
}

function inCheck(b: Board, side: Side): boolean {
  const king = findKingIn(b, side);
  return king !== null && attacked(b, king.col, king.row, otherSide(side));
}

/** False for a side without a king. */
export function isInCheck(board: Board, side: Side): boolean {
  return inCheck(usable(board), side);
}

/** Whether the mover's king (if any) is attacked after the move from (fc, fr) to (tc, tr). */
function leavesKingAttacked(b: Board, piece: Piece, fc: number, fr: number, tc: number, tr: number): boolean {
  const captured = b[tr][tc];
  b[tr][tc] = piece;
  b[fr][fc] = null;
  const exposed = inCheck(b, piece.side);
  b[fr][fc] = piece;
  b[tr][tc] = captured;
  return exposed;
}

/** `isMoveLegal` plus the condition that the mover's king is not attacked after the move. */
export function isMoveLegalForPlay(board: Board, from: Coord, to: Coord, side: Side): MoveCheck {
  const b = usable(board);
  const check = checkMove(b, from, to, side);
  if (!check.ok) return check;
  const piece = b[from.row][from.col] as Piece;
  if (leavesKingAttacked(b, piece, from.col, from.row, to.col, to.row)) {
    return { ok: false, reason: REASON.stillInCheck };
  }
  return check;
}

/** Calls visit for every legal move of the side in scanning order; stops when visit returns true. */
function eachLegalMove(b: Board, side: Side, visit: (fc: number, fr: number, tc: number, tr: number) => boolean): void {
  for (let fr = 0; fr < 10; fr++) {
    for (let fc = 0; fc < 9; fc++) {
      const piece = b[fr][fc];
      if (!piece || piece.side !== side) continue;
      for (let tr = 0; tr < 10; tr++) {
        for (let tc = 0; tc < 9; tc++) {
          if (tc === fc && tr === fr) continue;
          if (ruleAndFacing(b, piece, fc, fr, tc, tr) !== null) continue;
          if (leavesKingAttacked(b, piece, fc, fr, tc, tr)) continue;
          if (visit(fc, fr, tc, tr)) return;
        }
      }
    }
  }
}

export function hasLegalMove(board: Board, side: Side): boolean {
  let found = false;
  eachLegalMove(usable(board), side, () => (found = true));
  return found;
}

/** Every legal move of the side: pieces in scanning order, each tried against every other square in order. */
export function legalMovesFor(board: Board, side: Side): BoardMove[] {
  const moves: BoardMove[] = [];
  eachLegalMove(usable(board), side, (fc, fr, tc, tr) => {
    moves.push({ from: { col: fc, row: fr }, to: { col: tc, row: tr } });
    return false;
  });
  return moves;
}

/** True when the side has no king or no legal move (there is no stalemate draw). */
export function isCheckmated(board: Board, side: Side): boolean {
  const b = usable(board);
  return findKingIn(b, side) === null || !hasLegalMove(b, side);
}
