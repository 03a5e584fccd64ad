// What the trainer plays: the solution line of a frame stack (its half-moves with their squares), the
// choices offered at its end, the way back to the fork, and the sides the user plays.

import type { Coord, GameState, Side } from '../../board/rules/model';
import {
  collectAllChoiceArrows,
  forkReturnTarget,
  lineReplay,
  MAIN_STACK,
  tryResolve,
  variantPickChoices,
  variantPickFootnote,
  type BranchChoice,
  type Cuc,
  type FrameStack,
} from '../study';

export interface SolutionHalfMove {
  side: Side;
  from: Coord;
  to: Coord;
  notation: string;
}

export interface SolutionLine {
  /** The line's start, with the solver to move. */
  startState: GameState;
  solverSide: Side;
  halfMoves: readonly SolutionHalfMove[];
  result?: string;
  /**
   * Set when a half-move of the book's line cannot be replayed: the number of half-moves kept before it.
   * Reaching the end of such a line is not the book's solution, so it is never recorded as solved.
   */
  brokenAt?: number;
}

/** The sides the user plays; at least one is true. */
export interface HumanSides {
  red: boolean;
  black: boolean;
}

const lines = new WeakMap<object, SolutionLine>();

/** The solution line of a stack, or null when the stack does not resolve. */
export function buildSolutionLine(cuc: Cuc, gameIndex: number, stack: FrameStack = MAIN_STACK): SolutionLine | null {
  const resolved = tryResolve(cuc, gameIndex, stack);
  if (!resolved) return null;
  // one line object per resolved line, so the trainer sees the same line while the stack is the same
  const cached = lines.get(resolved);
  if (cached) return cached;
  const entries = lineReplay(resolved);
  const halfMoves: SolutionHalfMove[] = [];
  for (const e of entries) {
    if (e.error || !e.move) break;
    halfMoves.push({ side: e.side, from: e.move.from, to: e.move.to, notation: e.notation });
  }
  const start = resolved.startState;
  const solverSide: Side = halfMoves[0]?.side ?? start.sideToMove ?? 'red';
  let result: string | undefined;
  for (let i = resolved.moves.length - 1; i >= 0; i--) {
    const mark = resolved.moves[i].result;
    if (typeof mark === 'string') {
      result = mark;
      break;
    }
  }
  const line: SolutionLine = {
    startState: { ...start, moves: [], sideToMove: solverSide },
    solverSide,
    halfMoves,
    ...(result !== undefined ? { result } : {}),
    ...(halfMoves.length < entries.length ? { brokenAt: halfMoves.length } : {}),
  };
  lines.set(resolved, line);
  return line;
}

/** The choices at the end of the stack's line; the trainer also offers those at a footnote line's end. */
export function trainerBranchChoices(cuc: Cuc, gameIndex: number, stack: FrameStack): BranchChoice[] {
  try {
    const resolved = tryResolve(cuc, gameIndex, stack);
    if (!resolved) return [];
    const n = lineReplay(resolved).length;
    const pick = variantPickFootnote(cuc, gameIndex, stack, n);
    if (pick) return variantPickChoices(cuc, gameIndex, stack, pick);
    return collectAllChoiceArrows(cuc, gameIndex, stack, resolved.moves, resolved.footnotes);
  } catch {
    return [];
  }
}

/** The stack to go back to from a branch: the main line from a method, else the parent line. */
export function trainerForkReturn(cuc: Cuc, gameIndex: number, stack: FrameStack): FrameStack | null {
  return forkReturnTarget(cuc, gameIndex, stack)?.stack ?? null;
}

export function humanSidesForFirstMover(side: Side): HumanSides {
  return { red: side === 'red', black: side === 'black' };
}

/** Flips one side; a change that would leave no side played is refused. */
export function toggleSolveHumanSide(sides: HumanSides, side: Side): HumanSides {
  const next = side === 'red' ? { ...sides, red: !sides.red } : { ...sides, black: !sides.black };
  return next.red || next.black ? next : sides;
}

export function sameMove(halfMove: SolutionHalfMove, from: Coord, to: Coord): boolean {
  return halfMove.from.col === from.col && halfMove.from.row === from.row && halfMove.to.col === to.col && halfMove.to.row === to.row;
}

/** Whether the board is drawn flipped for these sides: Black only flips, Red only unflips, both keep. */
export function flipForSides(sides: HumanSides, current: boolean): boolean {
  if (sides.black && !sides.red) return true;
  if (sides.red && !sides.black) return false;
  return current;
}
