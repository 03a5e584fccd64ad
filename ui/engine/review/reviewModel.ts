// The reviewed game as boards and steps, and the review of each move from the evaluations of the
// positions before and after it.

import { boardFromFen, sideFromFen } from '../../board/rules/fen';
import { type Board, type Side, cloneBoard, otherSide } from '../../board/rules/model';
import { applyValidatedMove } from '../../board/rules/game';
import { validateFenForEngine } from '../../board/rules/setup';
import { type MoveQuality, type PvStep, buildPvSteps, classifyCpLoss, cpLoss } from '../quality/quality';

export const REVIEW_DEPTH = 12;
export const BEST_LINE_MAX = 8;
export const ILLEGAL_POSITION = 'play.status.illegalPosition';

export interface ReviewGame {
  startFen: string;
  startBoard: Board;
  startSide: Side;
  /** The moves as far as they can be played. */
  steps: PvStep[];
  /** The start board and the board after each step. */
  boards: Board[];
}

export interface MoveReview {
  index: number;
  notation: string;
  side: Side;
  move: PvStep['move'];
  evalRedAfter: number | null;
  cpLoss: number | null;
  quality: MoveQuality | null;
  bestMove: PvStep['move'] | null;
  bestNotation: string | null;
  bestLine: PvStep[];
}

/** The game of a start FEN and moves, or an error key: blank FEN → null, an unplayable position → illegal. */
export function reviewGame(startFen: string, uciMoves: readonly string[]): ReviewGame | typeof ILLEGAL_POSITION | null {
  const fen = startFen.trim();
  if (!fen) return null;
  if (!validateFenForEngine(fen).ok) return ILLEGAL_POSITION;
  const startBoard = boardFromFen(fen);
  const startSide = sideFromFen(fen) ?? 'red';
  const steps = buildPvSteps(startBoard, startSide, uciMoves.join(' '));
  const boards = [startBoard];
  let board = startBoard;
  for (const step of steps) {
    board = cloneBoard(board);
    applyValidatedMove(board, step.move.from, step.move.to, step.move.side);
    boards.push(board);
  }
  return { startFen: fen, startBoard, startSide, steps, boards };
}

/** The side to move at position i. */
export function sideAt(startSide: Side, i: number): Side {
  return i % 2 === 0 ? startSide : otherSide(startSide);
}

export function buildMoveReviews(game: ReviewGame, evalsRed: readonly (number | null)[], pvs: readonly (string | null)[]): MoveReview[] {
  return game.steps.map((_, t) => buildMoveReview(game, t, evalsRed, pvs));
}

/** The review of move t, from the evaluations of positions t and t + 1 and the engine line at t. */
export function buildMoveReview(game: ReviewGame, t: number, evalsRed: readonly (number | null)[], pvs: readonly (string | null)[]): MoveReview {
  const step = game.steps[t];
  const before = evalsRed[t] ?? null;
  const after = evalsRed[t + 1] ?? null;
  const loss = before !== null && after !== null ? cpLoss(before, after, step.move.side) : null;
  const line = buildPvSteps(game.boards[t], step.move.side, pvs[t] ?? null);
  const differs = line.length > 0 && line[0].uci !== step.uci;
  return {
    index: t,
    notation: step.notation,
    side: step.move.side,
    move: step.move,
    evalRedAfter: after,
    cpLoss: loss,
    quality: loss !== null ? classifyCpLoss(loss) : null,
    bestMove: differs ? line[0].move : null,
    bestNotation: differs ? line[0].notation : null,
    bestLine: differs ? line.slice(0, BEST_LINE_MAX) : [],
  };
}
