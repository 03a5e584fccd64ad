// Rules that name what a position shows: the classical mating patterns seen in a mate (which pieces give
// the check and which hold the king's escape squares), the material of an endgame, and the kind of a
// middlegame's winning move. All of them read the board with the project's rules only.

import { REASON, isMoveLegal, isMoveLegalForPlay, isInCheck, legalMovesFor } from '../../../ui/board/rules/legality';
import { cloneBoard, getSquare, otherSide, setSquare, type Board, type Coord, type Piece, type PieceType, type Side } from '../../../ui/board/rules/model';
import type { MateProof } from './mate';
import { playLine, playUci, type Position } from './record';

/** Rows counted from the defender's own back rank (0) toward the attacker. */
const rowFrom = (defender: Side, row: number) => (defender === 'red' ? row : 9 - row);

interface Placed extends Coord {
  piece: Piece;
}

function pieces(board: Board, side: Side): Placed[] {
  const out: Placed[] = [];
  for (let row = 0; row < 10; row++) {
    for (let col = 0; col < 9; col++) {
      const piece = getSquare(board, col, row);
      if (piece && piece.side === side) out.push({ col, row, piece });
    }
  }
  return out;
}

function kingOf(board: Board, side: Side): Coord | null {
  return pieces(board, side).find((p) => p.piece.type === 'Tg') ?? null;
}

/** Whether the piece on `from` could move to (or take on) `to` by its own rule, kings' facing aside. */
function reaches(board: Board, from: Coord, to: Coord): boolean {
  const piece = getSquare(board, from.col, from.row);
  if (!piece) return false;
  const check = isMoveLegal(board, from, to, piece.side);
  return check.ok || check.reason === REASON.kingsFacing;
}

/** What holds a mated king: the checking pieces and, for each square the king could step to, its guards. */
export interface MateNet {
  attacker: Side;
  king: Coord;
  checkers: Placed[];
  /** Palace squares next to the king: blocked by the defender's own piece, or guarded by these attackers. */
  escapes: { square: Coord; ownBlock: boolean; guards: Placed[]; byFacing: boolean }[];
}

/** The net of a position whose side to move is mated; null when it is not mate. */
export function mateNet(pos: Position): MateNet | null {
  const defender = pos.side;
  const attacker = otherSide(defender);
  if (legalMovesFor(pos.board, defender).length > 0) return null;
  const king = kingOf(pos.board, defender);
  if (!king) return null;
  const attackers = pieces(pos.board, attacker);
  const checkers = attackers.filter((a) => reaches(pos.board, a, king));
  const escapes: MateNet['escapes'] = [];
  for (const [dc, dr] of [
    [1, 0],
    [-1, 0],
    [0, 1],
    [0, -1],
  ]) {
    const square = { col: king.col + dc, row: king.row + dr };
    if (square.col < 3 || square.col > 5 || rowFrom(defender, square.row) < 0 || rowFrom(defender, square.row) > 2) continue;
    const there = getSquare(pos.board, square.col, square.row);
    if (there && there.side === defender) {
      escapes.push({ square, ownBlock: true, guards: [], byFacing: false });
      continue;
    }
    const moved = cloneBoard(pos.board);
    setSquare(moved, king.col, king.row, null);
    setSquare(moved, square.col, square.row, { type: 'Tg', side: defender });
    const guards = attackers.filter((a) => a.piece.type !== 'Tg' && !(a.col === square.col && a.row === square.row) && reaches(moved, a, square));
    const other = attackers.find((a) => a.piece.type === 'Tg');
    const byFacing = other != null && other.col === square.col && clearBetween(moved, other, square);
    escapes.push({ square, ownBlock: false, guards, byFacing });
  }
  return { attacker, king, checkers, escapes };
}

function clearBetween(board: Board, a: Coord, b: Coord): boolean {
  if (a.col !== b.col) return false;
  for (let r = Math.min(a.row, b.row) + 1; r < Math.max(a.row, b.row); r++) if (getSquare(board, a.col, r)) return false;
  return true;
}

const same = (a: Coord, b: Coord) => a.col === b.col && a.row === b.row;

/** The piece standing between a cannon and its target on their common line (the screen). */
function screenOf(board: Board, cannon: Coord, target: Coord): Placed | null {
  if ((cannon.col !== target.col && cannon.row !== target.row) || same(cannon, target)) return null;
  const dc = Math.sign(target.col - cannon.col);
  const dr = Math.sign(target.row - cannon.row);
  for (let c = cannon.col + dc, r = cannon.row + dr; c !== target.col || r !== target.row; c += dc, r += dr) {
    const piece = getSquare(board, c, r);
    if (piece) return { col: c, row: r, piece };
  }
  return null;
}

/** The named mating patterns a rule can tell from the mate itself and the line that led to it. */
export type MatePattern =
  | 'wo-cao-ma'
  | 'diao-yu-ma'
  | 'gua-jiao-ma'
  | 'shuang-ma'
  | 'ma-hou-pao'
  | 'chong-pao'
  | 'men-gong'
  | 'tian-di-pao'
  | 'bai-lian-jiang'
  | 'tie-men-shuan'
  | 'shuang-che-cuo'
  | 'da-dao-wan-xin'
  | 'jia-che-pao'
  | 'hai-di-lao-yue'
  | 'er-gui-pai-men'
  | 'san-zi-gui-bian'
  | 'bing-zu-sha'
  | 'duo-zi-lian-sha';

/**
 * The patterns seen in a mate position (the side to move is mated). `line` is the attacker's moves of the
 * main line, for the patterns told by how the mate came about (a rook given up in the palace's centre).
 */
export function matePatterns(mate: Position, lineBefore: { before: Position; uci: string; takenAtOnce: boolean }[] = []): MatePattern[] {
  const net = mateNet(mate);
  if (!net) return [];
  const defender = mate.side;
  const b = mate.board;
  const out = new Set<MatePattern>();
  const dRow = (c: Coord) => rowFrom(defender, c.row);
  const guardsOf = (type: PieceType) => net.escapes.flatMap((e) => e.guards).filter((g) => g.piece.type === type);
  const checker = net.checkers.length === 1 ? net.checkers[0] : null;
  const attackers = pieces(b, net.attacker);
  const participants = new Map<string, Placed>();
  for (const p of [...net.checkers, ...net.escapes.flatMap((e) => e.guards)]) participants.set(`${p.col},${p.row}`, p);
  const parts = [...participants.values()];

  for (const c of net.checkers) {
    if (c.piece.type === 'M' && (c.col === 2 || c.col === 6) && dRow(c) === 1) out.add('wo-cao-ma');
    if (c.piece.type === 'M' && (c.col === 3 || c.col === 5) && (dRow(c) === 0 || dRow(c) === 2)) out.add('gua-jiao-ma');
    if (c.piece.type === 'C') out.add('bing-zu-sha');
  }
  if (guardsOf('M').some((h) => (h.col === 2 || h.col === 6) && dRow(h) === 2) && checker && checker.piece.type !== 'M') out.add('diao-yu-ma');
  if (parts.filter((p) => p.piece.type === 'M').length >= 2) out.add('shuang-ma');

  if (checker && checker.piece.type === 'P') {
    const screen = screenOf(b, checker, net.king);
    if (screen && screen.piece.side === net.attacker && screen.piece.type === 'M') out.add('ma-hou-pao');
    if (screen && screen.piece.side === net.attacker && screen.piece.type === 'P') out.add('chong-pao');
    // The king's own pieces fill every square it could step to off the line of the check.
    const offLine = net.escapes.filter((e) => e.square.col !== checker.col && e.square.row !== checker.row);
    if (offLine.length >= 2 && offLine.every((e) => e.ownBlock)) out.add('men-gong');
    const cannons = attackers.filter((a) => a.piece.type === 'P');
    if (cannons.length >= 2 && cannons.some((p) => p.col === 4 && (!screen || !same(p, checker))) && cannons.some((p) => dRow(p) === 0)) out.add('tian-di-pao');
  }

  // The attacker's own king holds an escape square that nothing else guards.
  if (net.escapes.some((e) => e.byFacing && e.guards.length === 0)) out.add('bai-lian-jiang');

  if (checker && checker.piece.type === 'X') {
    const rooks = attackers.filter((a) => a.piece.type === 'X');
    if (rooks.length >= 2 && guardsOf('X').some((g) => !same(g, checker))) out.add('shuang-che-cuo');
    // The rook checks along the file from nearer the defender's own edge than the king.
    if (checker.col === net.king.col && dRow(checker) < dRow(net.king)) out.add('hai-di-lao-yue');
    // A cannon backs the checking rook from behind it on the same line.
    const behind = attackers.find((a) => a.piece.type === 'P' && (a.col === checker.col || a.row === checker.row) && screenOf(b, a, net.king)?.col === checker.col && screenOf(b, a, net.king)?.row === checker.row);
    if (behind && (behind.col === net.king.col || behind.row === net.king.row)) out.add('jia-che-pao');
  }
  if (checker && (checker.piece.type === 'X' || checker.piece.type === 'C') && net.king.col !== 4) {
    // A cannon on the central file holds the palace's centre while a rook or pawn mates at the side.
    const central = attackers.find((a) => a.piece.type === 'P' && a.col === 4);
    const centre = net.escapes.find((e) => e.square.col === 4);
    if (central && centre && centre.guards.some((g) => same(g, central))) out.add('tie-men-shuan');
  }

  const pawnsInPalace = attackers.filter((a) => a.piece.type === 'C' && (a.col === 3 || a.col === 5) && dRow(a) <= 2);
  if (pawnsInPalace.some((p) => p.col === 3) && pawnsInPalace.some((p) => p.col === 5)) out.add('er-gui-pai-men');

  const types = new Set(parts.map((p) => p.piece.type));
  if (types.has('X') && types.has('M') && types.has('P')) {
    const wing = (p: Coord) => (p.col < 4 ? -1 : p.col > 4 ? 1 : 0);
    const sides = new Set(parts.filter((p) => p.piece.type !== 'Tg').map(wing));
    if (sides.size === 1 && !sides.has(0)) out.add('san-zi-gui-bian');
  }
  if (parts.filter((p) => p.piece.type !== 'Tg').length >= 3) out.add('duo-zi-lian-sha');

  for (const step of lineBefore) {
    const move = playUci(step.before, step.uci);
    if (!move) continue;
    const piece = getSquare(step.before.board, move.from.col, move.from.row);
    const centre = { col: 4, row: defender === 'red' ? 1 : 8 };
    if (piece?.type === 'X' && same(move.to, centre) && step.takenAtOnce) out.add('da-dao-wan-xin');
  }
  return [...out];
}

/** The attacker's moves of a proof's main line (its longest defence), with the position before each. */
export function proofMainLine(start: Position, proof: MateProof): { line: { before: Position; uci: string; takenAtOnce: boolean }[]; end: Position } | null {
  const line: { before: Position; uci: string; takenAtOnce: boolean }[] = [];
  let pos = start;
  for (let node: MateProof | undefined = proof; node; ) {
    const move = playUci(pos, node.move);
    if (!move) return null;
    const reply: MateProof['replies'][number] | null = node.replies.reduce<MateProof['replies'][number] | null>((best, r) => (!best || r.proof.length > best.proof.length ? r : best), null);
    if (!reply) {
      line.push({ before: pos, uci: node.move, takenAtOnce: false });
      return { line, end: move.after };
    }
    const answer = playUci(move.after, reply.move);
    if (!answer) return null;
    line.push({ before: pos, uci: node.move, takenAtOnce: same(answer.to, move.to) });
    pos = answer.after;
    node = reply.proof;
  }
  return null;
}

// ---- endgames by material ----

/** A side's fighting pieces (rooks, horses, cannons, pawns) as counts. */
export interface Force {
  X: number;
  M: number;
  P: number;
  C: number;
}

export function forceOf(board: Board, side: Side): Force {
  const f: Force = { X: 0, M: 0, P: 0, C: 0 };
  for (const p of pieces(board, side)) if (p.piece.type in f) f[p.piece.type as keyof Force] += 1;
  return f;
}

const majors = (f: Force) => f.X + f.M + f.P;
const sig = (f: Force) => `${'X'.repeat(f.X)}${'M'.repeat(f.M)}${'P'.repeat(f.P)}`;

/**
 * The chapter of a practical endgame by the material of the stronger side (`strong`) against the other.
 * First volume (one class of attacking force against a weaker defence): pawns, horse, cannon, rook, horse
 * and pawns, cannon and pawns, horse and cannon, rook and pawns, rook and horse, rook and cannon. Second
 * volume (force against force): two pawns, horse v horse, cannon v cannon, horse v cannon, rook v horse and
 * cannon, rook v rook, rook and pawns v rook, rook and horse v rook, rook and cannon v rook, two rooks.
 */
export function endgameClass(strong: Force, weak: Force): { volume: 1 | 2; chapter: number } | null {
  const s = sig(strong);
  const w = sig(weak);
  if (majors(strong) + strong.C === 0) return null;
  // Second volume: both sides keep fighting force.
  if (s === '' && strong.C === 2 && majors(weak) === 0) return { volume: 2, chapter: 1 };
  if (s === 'M' && w === 'M') return { volume: 2, chapter: 2 };
  if (s === 'P' && w === 'P') return { volume: 2, chapter: 3 };
  if ((s === 'M' && w === 'P') || (s === 'P' && w === 'M')) return { volume: 2, chapter: 4 };
  if (s === 'X' && w === 'MP') return { volume: 2, chapter: 5 };
  if (s === 'X' && w === 'X' && strong.C === 0) return { volume: 2, chapter: 6 };
  if (s === 'X' && w === 'X' && strong.C > 0) return { volume: 2, chapter: 7 };
  if (s === 'XM' && w === 'X') return { volume: 2, chapter: 8 };
  if (s === 'XP' && w === 'X') return { volume: 2, chapter: 9 };
  if (s === 'XX' && majors(weak) >= 1) return { volume: 2, chapter: 10 };
  // First volume: the weaker side has fewer of the pieces that matter.
  if (majors(weak) >= majors(strong) && !(majors(strong) === 0 && majors(weak) === 0)) return null;
  const first: Record<string, number> = { '': 1, M: 2, P: 3, X: 4, MC: 5, PC: 6, MP: 7, XC: 8, XM: 9, XP: 10 };
  const key = `${s}${strong.C > 0 && s !== '' ? 'C' : ''}`;
  const chapter = first[key];
  if (chapter == null) return null;
  if ((chapter === 2 || chapter === 3 || chapter === 4 || chapter === 7 || chapter === 9 || chapter === 10) && strong.C > 0) return null;
  return { volume: 1, chapter };
}

/**
 * Where a decisive master game's endgame starts: the first position from which the material class (the
 * winner's force against the loser's) stays the same to the end, with the winner to move, between 4 and 60
 * half-moves before the end.
 */
export function endgameStart(start: Position, ucis: string[], winner: 'red' | 'black'): { ply: number; volume: 1 | 2; chapter: number } | null {
  const moves = playLine(start, ucis);
  if (!moves || moves.length === 0) return null;
  const positions = [start, ...moves.map((m) => m.after)];
  const classOf = (p: Position) => {
    const loser = winner === 'red' ? 'black' : 'red';
    return endgameClass(forceOf(p.board, winner), forceOf(p.board, loser));
  };
  const last = classOf(positions[positions.length - 1]);
  if (!last) return null;
  let ply = positions.length - 1;
  while (ply > 0) {
    const c = classOf(positions[ply - 1]);
    if (!c || c.volume !== last.volume || c.chapter !== last.chapter) break;
    ply -= 1;
  }
  if (positions[ply].side !== winner) ply += 1;
  const left = positions.length - 1 - ply;
  if (left < 4 || left > 60) return null;
  return { ply, ...last };
}

// ---- middlegame winning moves ----

/** The chapters of the middlegame book this rule can tell, by the winning move and the line after it. */
export type Technique = 'sacrifice' | 'fork' | 'pin' | 'check' | 'break-defences' | 'quiet' | 'trap' | 'exchange' | 'attack-king' | 'to-endgame' | 'mixed';

const VALUE: Record<PieceType, number> = { X: 9, M: 4, P: 4.5, C: 1, T: 2, S: 2, Tg: 100 };

function attackedTargets(board: Board, from: Coord): Placed[] {
  const piece = getSquare(board, from.col, from.row)!;
  return pieces(board, otherSide(piece.side)).filter((t) => t.piece.type !== 'Tg' && reaches(board, from, t));
}

function defended(board: Board, square: Coord, by: Side): boolean {
  return pieces(board, by).some((p) => !same(p, square) && reaches(board, p, square));
}

/**
 * The technique of a winning move played from `pos`, told in this order: a piece given up (put where it can
 * be taken at once by something worth less, or by anything when undefended), a check, taking an advisor or
 * elephant, a fork (two undefended or more valuable pieces attacked by the moved piece), a pin (the moved
 * piece attacks a piece that shields a more valuable one on the same line), a quiet move (no capture, no
 * check), else a capture of equal value (exchange).
 */
export function techniqueOf(pos: Position, uci: string): Technique {
  const move = playUci(pos, uci);
  if (!move) return 'mixed';
  const mover = pos.side;
  const enemy = otherSide(mover);
  const piece = getSquare(pos.board, move.from.col, move.from.row)!;
  const taken = getSquare(pos.board, move.to.col, move.to.row);
  const after = move.after.board;
  // Only captures the rules allow in play count: a pinned piece cannot take.
  const attackersOfTarget = pieces(after, enemy).filter((e) => isMoveLegalForPlay(after, e, move.to, enemy).ok);
  const cheapest = attackersOfTarget.reduce((m, e) => Math.min(m, VALUE[e.piece.type]), Infinity);
  const gain = taken ? VALUE[taken.type] : 0;
  const exposed = attackersOfTarget.length > 0 && (cheapest < VALUE[piece.type] || !defended(after, move.to, mover)) && VALUE[piece.type] - gain >= 2;
  if (exposed && piece.type !== 'Tg') return 'sacrifice';
  if (isInCheck(after, enemy)) return 'check';
  if (taken && (taken.type === 'S' || taken.type === 'T')) return 'break-defences';
  const hits = attackedTargets(after, move.to).filter((t) => VALUE[t.piece.type] > VALUE[piece.type] || !defended(after, t, enemy));
  if (hits.length >= 2) return 'fork';
  if (piece.type === 'X' || piece.type === 'P') {
    for (const t of attackedTargets(after, move.to)) {
      const beyond = firstBeyond(after, move.to, t);
      if (beyond && beyond.piece.side === enemy && VALUE[beyond.piece.type] > VALUE[t.piece.type]) return 'pin';
    }
  }
  if (!taken) return 'quiet';
  return 'exchange';
}

function firstBeyond(board: Board, from: Coord, through: Coord): Placed | null {
  const dc = Math.sign(through.col - from.col);
  const dr = Math.sign(through.row - from.row);
  if (dc !== 0 && dr !== 0) return null;
  for (let c = through.col + dc, r = through.row + dr; c >= 0 && c < 9 && r >= 0 && r < 10; c += dc, r += dr) {
    const piece = getSquare(board, c, r);
    if (piece) return { col: c, row: r, piece };
  }
  return null;
}
