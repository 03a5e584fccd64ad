// The solve trainer as a reducer: the position reached on the line, the user's selection and attempts,
// reveals, the system's replies, and the solve with its mistakes and hints. Pure: the hook drives it
// and owns the one timer for the system's replies.

import { applyFromTo } from '../../board/rules/game';
import { findKing, isInCheck, isMoveLegalForPlay } from '../../board/rules/legality';
import { BOARD_COLS, BOARD_ROWS, getSquare, type Coord, type GameMove, type GameState, type Side } from '../../board/rules/model';
import { sameMove, type HumanSides, type SolutionHalfMove, type SolutionLine } from './solutionLine';
import type { SolveOutcome } from './srs';

/** Delay before the system plays a reply of the side the user does not play. */
export const SYSTEM_MOVE_MS = 350;

export type TrainerStatus = 'solving' | 'wrong' | 'solved';

export interface TrainerState {
  line: SolutionLine;
  humanSides: HumanSides;
  hasBranches: boolean;
  position: GameState;
  ply: number;
  status: TrainerStatus;
  mistakes: number;
  hintsUsed: number;
  selected: Coord | null;
  /** Set once per reset, when the line is solved: the outcome to record. */
  solvedOutcome: SolveOutcome | null;
}

export type TrainerAction =
  | { type: 'reset'; line: SolutionLine; humanSides: HumanSides; hasBranches: boolean; startAtEnd: boolean }
  | { type: 'press'; square: Coord }
  | { type: 'reveal' }
  | { type: 'systemMove' };

function copyStart(start: GameState): GameState {
  return { ...start, board: start.board.map((row) => row.slice()), capturedRed: [...start.capturedRed], capturedBlack: [...start.capturedBlack], moves: [] };
}

/** The position after one half-move, or null when it cannot be applied. */
export function applyHalfMove(position: GameState, half: SolutionHalfMove): GameState | null {
  const applied = applyFromTo(position.board, half.from, half.to);
  if (!applied.ok) return null;
  const move: GameMove = { side: half.side, notation: half.notation, piece: applied.piece, from: half.from, to: half.to };
  if (applied.captured) move.captured = applied.captured;
  const next: GameState = { ...position, board: applied.newBoard, moves: [...position.moves, move] };
  if (applied.captured) {
    if (applied.captured.side === 'red') next.capturedRed = [...position.capturedRed, applied.captured];
    else next.capturedBlack = [...position.capturedBlack, applied.captured];
  }
  return next;
}

export function initTrainer(line: SolutionLine, humanSides: HumanSides, hasBranches: boolean, startAtEnd: boolean): TrainerState {
  let position = copyStart(line.startState);
  let ply = 0;
  if (startAtEnd) {
    for (const half of line.halfMoves) {
      const next = applyHalfMove(position, half);
      if (!next) break;
      position = next;
      ply++;
    }
  }
  return { line, humanSides, hasBranches, position, ply, status: 'solving', mistakes: 0, hintsUsed: 0, selected: null, solvedOutcome: null };
}

export function currentSide(s: TrainerState): Side {
  return s.line.halfMoves[s.ply]?.side ?? s.line.solverSide;
}

const isHuman = (sides: HumanSides, side: Side) => (side === 'red' ? sides.red : sides.black);

/** A reply of a side the user does not play waits to be played. */
export function systemMovePending(s: TrainerState): boolean {
  const half = s.line.halfMoves[s.ply];
  return s.status !== 'solved' && half !== undefined && !isHuman(s.humanSides, half.side);
}

export function isSolverTurn(s: TrainerState): boolean {
  return s.status !== 'solved' && s.ply < s.line.halfMoves.length && isHuman(s.humanSides, currentSide(s)) && !systemMovePending(s);
}

/** Plays the book's half-move at the current ply; a half-move that cannot be applied changes nothing. */
function advance(s: TrainerState): TrainerState {
  const half = s.line.halfMoves[s.ply];
  const position = half ? applyHalfMove(s.position, half) : null;
  if (!position) return s;
  const ply = s.ply + 1;
  const next: TrainerState = { ...s, position, ply, status: 'solving', selected: null };
  if (ply >= s.line.halfMoves.length && !s.hasBranches) {
    next.status = 'solved';
    if (!s.solvedOutcome) next.solvedOutcome = { mistakes: s.mistakes, hintsUsed: s.hintsUsed };
  }
  return next;
}

const sameSquare = (a: Coord, b: Coord) => a.col === b.col && a.row === b.row;

function pieceOfSide(s: TrainerState, square: Coord, side: Side): boolean {
  return getSquare(s.position.board, square.col, square.row)?.side === side;
}

function press(s: TrainerState, square: Coord): TrainerState {
  if (!isSolverTurn(s)) return s;
  const side = currentSide(s);
  const select = (): TrainerState => ({ ...s, selected: pieceOfSide(s, square, side) ? square : null });
  if (!s.selected) return select();
  if (sameSquare(s.selected, square)) return { ...s, selected: null };
  if (!isMoveLegalForPlay(s.position.board, s.selected, square, side).ok) return select();
  if (sameMove(s.line.halfMoves[s.ply], s.selected, square)) return advance(s);
  return { ...s, status: 'wrong', mistakes: s.mistakes + 1, selected: null };
}

export function trainerReducer(s: TrainerState, action: TrainerAction): TrainerState {
  switch (action.type) {
    case 'reset':
      return initTrainer(action.line, action.humanSides, action.hasBranches, action.startAtEnd);
    case 'press':
      return press(s, action.square);
    case 'reveal': {
      if (!isSolverTurn(s)) return s;
      // the hint is counted before the move, so a solve by reveal is graded with it
      const counted = { ...s, hintsUsed: s.hintsUsed + 1 };
      const next = advance(counted);
      return next === counted ? s : next;
    }
    case 'systemMove':
      return systemMovePending(s) ? advance(s) : s;
  }
}

/** Every square the selected piece may move to (the mover's king not left attacked). */
export function legalTargets(s: TrainerState): Coord[] {
  const from = s.selected;
  if (!from || !isSolverTurn(s)) return [];
  const side = currentSide(s);
  const out: Coord[] = [];
  for (let row = 0; row < BOARD_ROWS; row++) {
    for (let col = 0; col < BOARD_COLS; col++) {
      const to = { col, row };
      if (!sameSquare(from, to) && isMoveLegalForPlay(s.position.board, from, to, side).ok) out.push(to);
    }
  }
  return out;
}

export function lastMove(s: TrainerState): GameMove | null {
  return s.position.moves[s.position.moves.length - 1] ?? null;
}

export function checkKingSquare(s: TrainerState): Coord | null {
  if (s.status === 'solved') return null;
  const side = currentSide(s);
  return isInCheck(s.position.board, side) ? findKing(s.position.board, side) : null;
}
