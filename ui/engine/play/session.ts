// The play screen's decisions, kept apart from drawing: the engine parameters of a game, the start
// position from the route, which square presses go to the game, and the record of a finished game.

import { boardFromFen, boardToFen, sideFromFen } from '../../board/rules/fen';
import { gameStateFromFen } from '../../board/rules/game';
import { isMoveLegalForPlay, legalMovesFor } from '../../board/rules/legality';
import { type Coord, type GameState, type Side, emptyBoard, getSquare } from '../../board/rules/model';
import { moveToUci } from '../../board/rules/uci';
import type { EngineSettings } from '../client/engineSettings';
import type { GameOutcome } from '../history/elo';
import type { GameSource, NewPlayedGame } from '../history/historyStore';
import type { EngineGameSnapshot } from './controller';
import { HINT_MULTIPV, PLAY_LEVELS, engineMoveMultiPvForDepth, playLevelHashMbForDepth, playLevelIndexForDepth } from './levels';
import type { PlayGameSettings } from './preferences';
import { type EngineSides, hasExclusiveHumanSide, isEngineSide, primaryHumanSide } from './sides';

export interface GameEngineParams {
  searchDepth: number;
  engineMoveMultiPv: number;
  /** The level's hash size to send, or null when the user's (or default) options apply instead. */
  levelHashMb: number | null;
  hintMultiPv: number | null;
  moveTimeMs: number | null;
  customDepth: boolean;
}

export function gameEngineParams(settings: EngineSettings, gameDepth: number): GameEngineParams {
  const customDepth = settings.depth !== null;
  const levelHash = playLevelHashMbForDepth(gameDepth);
  return {
    searchDepth: settings.depth ?? gameDepth,
    engineMoveMultiPv: customDepth ? HINT_MULTIPV : engineMoveMultiPvForDepth(gameDepth),
    levelHashMb: !customDepth && settings.hashMb === null && levelHash !== null ? levelHash : null,
    hintMultiPv: settings.multiPv,
    moveTimeMs: settings.moveTimeMs,
    customDepth,
  };
}

export interface StartPosition {
  state: GameState;
  side: Side;
  hasCustomPosition: boolean;
}

/**
 * The start of a game from the route's FEN: its board and side (Red when the field is missing). A FEN
 * that cannot be read gives an empty board, which the game reports as an illegal position, rather than
 * quietly starting from the initial position.
 */
export function startPositionFromFen(fen: string | null | undefined): StartPosition | null {
  if (fen == null || fen.trim() === '') return null;
  let board;
  try {
    board = boardFromFen(fen);
  } catch {
    board = emptyBoard();
  }
  const side = sideFromFen(fen) ?? 'red';
  return { state: { board, capturedRed: [], capturedBlack: [], moves: [], sideToMove: side }, side, hasCustomPosition: true };
}

/** The start of a game from a book item's FEN (the initial position without one); never a rated game. */
export function startPositionFromBookFen(fen: string | undefined): StartPosition {
  const state = gameStateFromFen(fen);
  return { state, side: state.sideToMove ?? 'red', hasCustomPosition: true };
}

/** Presses that reach the game; any other press toggles a mark on the square. */
export function shouldPlaySquarePress(game: Pick<EngineGameSnapshot, 'state' | 'sideToMove' | 'selected'>, square: Coord): boolean {
  const { selected, state, sideToMove } = game;
  if (selected) {
    if (selected.col === square.col && selected.row === square.row) return true;
    if (isMoveLegalForPlay(state.board, selected, square, sideToMove).ok) return true;
  }
  const piece = getSquare(state.board, square.col, square.row);
  if (!piece || piece.side !== sideToMove) return false;
  return legalMovesFor(state.board, sideToMove).some((m) => m.from.col === square.col && m.from.row === square.row);
}

export function gameOutcome(sides: EngineSides, winner: Side | null, drawn: boolean): GameOutcome {
  if (drawn || !hasExclusiveHumanSide(sides)) return 'draw';
  return winner === primaryHumanSide(sides) ? 'win' : 'loss';
}

export interface FinishedGameInput {
  sides: EngineSides;
  snapshot: Pick<EngineGameSnapshot, 'state' | 'winner' | 'drawnReason'>;
  startBoard: GameState['board'];
  startSide: Side;
  searchDepth: number;
  customDepth: boolean;
  hasCustomPosition: boolean;
  source?: GameSource;
}

/** The history entry of a finished game, or null when nothing was played or the game is not over. */
export function finishedGameRecord(input: FinishedGameInput): NewPlayedGame | null {
  const { snapshot, sides } = input;
  const over = snapshot.winner !== null || snapshot.drawnReason !== null;
  if (!over || snapshot.state.moves.length === 0) return null;
  const game: NewPlayedGame = {
    startFen: boardToFen(input.startBoard, input.startSide),
    uciMoves: snapshot.state.moves.map((m) => moveToUci(m.from, m.to)),
    outcome: gameOutcome(sides, snapshot.winner, snapshot.drawnReason !== null),
    humanSide: primaryHumanSide(sides),
    depth: input.searchDepth,
    customDepth: input.customDepth,
    rated: !input.hasCustomPosition && hasExclusiveHumanSide(sides) && !input.customDepth,
  };
  if (input.source) game.source = input.source;
  return game;
}

export interface ConfirmResult {
  settings: PlayGameSettings;
  newGame: boolean;
}

/** Start or apply from the setup: the new game settings, and whether a fresh game begins. */
export function confirmSetup(
  running: PlayGameSettings | null,
  form: { engineSides: EngineSides; levelIndex: number; coach: boolean },
  workingDepth: number | null,
  storedDepth: number | null,
): ConfirmResult {
  const depth = PLAY_LEVELS[form.levelIndex]?.depth ?? PLAY_LEVELS[playLevelIndexForDepth(-1)].depth;
  const newGame = running === null || running.depth !== depth || workingDepth !== storedDepth;
  const flipped = newGame ? primaryHumanSide(form.engineSides) === 'black' : running!.flipped;
  return { settings: { engineSides: form.engineSides, depth, flipped, coach: form.coach }, newGame };
}

export { isEngineSide };
