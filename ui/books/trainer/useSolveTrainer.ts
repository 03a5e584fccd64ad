// The trainer hook: the reducer of trainer.ts, reset whenever the line, a human side or the start-at-end
// flag changes, with one timer for the system's replies (injectable for tests).

import { useEffect, useReducer, useRef } from 'react';
import type { Board, Coord, GameMove, GameState, Side } from '../../board/rules/model';
import type { HumanSides, SolutionLine } from './solutionLine';
import type { SolveOutcome } from './srs';
import {
  SYSTEM_MOVE_MS,
  checkKingSquare,
  currentSide,
  initTrainer,
  isSolverTurn,
  lastMove,
  legalTargets,
  systemMovePending,
  trainerReducer,
  type TrainerState,
  type TrainerStatus,
} from './trainer';

export interface TrainerTimers {
  set: (run: () => void, ms: number) => unknown;
  clear: (handle: unknown) => void;
}

const windowTimers: TrainerTimers = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface SolveTrainer {
  available: boolean;
  board: Board | null;
  gameState: GameState | null;
  solverSide: Side;
  currentSide: Side;
  humanSides: HumanSides;
  selected: Coord | null;
  legalTargets: Coord[];
  onSquarePress: (square: Coord) => void;
  status: TrainerStatus;
  solved: boolean;
  isWrong: boolean;
  mistakes: number;
  hintsUsed: number;
  goalResult?: string;
  lastMove: GameMove | null;
  playSolutionStep: () => void;
  reset: () => void;
  checkKingSquare: Coord | null;
  progress: { ply: number; total: number };
  isSolverTurn: boolean;
}

const EMPTY_LINE: SolutionLine = {
  startState: { board: [], capturedRed: [], capturedBlack: [], moves: [], sideToMove: 'red' },
  solverSide: 'red',
  halfMoves: [],
};

interface Held {
  trainer: TrainerState;
  startAtEnd: boolean;
  /** Counts resets, so the same line can be started again. */
  generation: number;
}

export function useSolveTrainer(
  line: SolutionLine | null,
  onSolved: (outcome: SolveOutcome) => void,
  humanSides: HumanSides,
  hasBranches: boolean,
  startAtEnd: boolean,
  timers: TrainerTimers = windowTimers,
): SolveTrainer {
  const source = line ?? EMPTY_LINE;
  const [held, dispatch] = useReducer(
    (h: Held, a: Parameters<typeof trainerReducer>[1] | { type: 'restart' }): Held => {
      if (a.type === 'restart') return { ...h, trainer: initTrainer(h.trainer.line, h.trainer.humanSides, h.trainer.hasBranches, h.startAtEnd), generation: h.generation + 1 };
      if (a.type === 'reset') return { trainer: trainerReducer(h.trainer, a), startAtEnd: a.startAtEnd, generation: h.generation + 1 };
      const trainer = trainerReducer(h.trainer, a);
      return trainer === h.trainer ? h : { ...h, trainer };
    },
    null,
    () => ({ trainer: initTrainer(source, humanSides, hasBranches, startAtEnd), startAtEnd, generation: 0 }),
  );

  // a new line, other sides or the start-at-end flag start the trainer again, in this same render
  const s = held.trainer;
  const stale =
    s.line !== source || s.humanSides.red !== humanSides.red || s.humanSides.black !== humanSides.black || s.hasBranches !== hasBranches || held.startAtEnd !== startAtEnd;
  if (stale) dispatch({ type: 'reset', line: source, humanSides, hasBranches, startAtEnd });
  const current = stale ? initTrainer(source, humanSides, hasBranches, startAtEnd) : s;

  // the one timer: the system's reply, 350 ms after its turn comes
  const pending = !stale && systemMovePending(current);
  useEffect(() => {
    if (!pending) return;
    const handle = timers.set(() => dispatch({ type: 'systemMove' }), SYSTEM_MOVE_MS);
    return () => timers.clear(handle);
  }, [pending, current.ply, held.generation, timers]);

  const solvedRef = useRef(onSolved);
  solvedRef.current = onSolved;
  const outcome = current.solvedOutcome;
  useEffect(() => {
    if (outcome) solvedRef.current(outcome);
  }, [outcome]);

  const available = line !== null;
  return {
    available,
    board: available ? current.position.board : null,
    gameState: available ? current.position : null,
    solverSide: source.solverSide,
    currentSide: currentSide(current),
    humanSides,
    selected: current.selected,
    legalTargets: legalTargets(current),
    onSquarePress: (square) => dispatch({ type: 'press', square }),
    status: current.status,
    solved: current.status === 'solved',
    isWrong: current.status === 'wrong',
    mistakes: current.mistakes,
    hintsUsed: current.hintsUsed,
    ...(source.result !== undefined ? { goalResult: source.result } : {}),
    lastMove: lastMove(current),
    playSolutionStep: () => dispatch({ type: 'reveal' }),
    reset: () => dispatch({ type: 'restart' }),
    checkKingSquare: checkKingSquare(current),
    progress: { ply: current.ply, total: source.halfMoves.length },
    isSolverTurn: isSolverTurn(current),
  };
}
