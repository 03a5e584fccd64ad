import { INITIAL_FEN, boardFromFen } from '../../board/rules/fen';
import { freshGameState } from '../../board/rules/game';
import type { GameMove } from '../../board/rules/model';
import { DEFAULT_ENGINE_SETTINGS } from '../client/engineSettings';
import { confirmSetup, finishedGameRecord, gameEngineParams, gameOutcome, shouldPlaySquarePress, startPositionFromFen } from './session';

const RED_USER = { red: false, black: true };
const BLACK_USER = { red: true, black: false };

describe('engine parameters of a game', () => {
  it.each([
    [{}, 1, { searchDepth: 1, engineMoveMultiPv: 1, levelHashMb: 16, hintMultiPv: null, moveTimeMs: null, customDepth: false }],
    [{}, 2, { searchDepth: 2, engineMoveMultiPv: 1, levelHashMb: 32, hintMultiPv: null, moveTimeMs: null, customDepth: false }],
    [{}, 18, { searchDepth: 18, engineMoveMultiPv: 3, levelHashMb: null, hintMultiPv: null, moveTimeMs: null, customDepth: false }],
    [{ hashMb: 256 }, 1, { searchDepth: 1, engineMoveMultiPv: 1, levelHashMb: null, hintMultiPv: null, moveTimeMs: null, customDepth: false }],
    [{ depth: 9, multiPv: 4, moveTimeMs: 3000 }, 1, { searchDepth: 9, engineMoveMultiPv: 2, levelHashMb: null, hintMultiPv: 4, moveTimeMs: 3000, customDepth: true }],
  ])('settings %j at depth %i', (settings, depth, expected) => {
    expect(gameEngineParams({ ...DEFAULT_ENGINE_SETTINGS, ...settings }, depth)).toEqual(expected);
  });
});

describe('start position from the route', () => {
  it('reads the board and side, Red when the side is missing', () => {
    const p = startPositionFromFen('4k4/9/9/9/9/9/9/9/9/4K4 b')!;
    expect(p.side).toBe('black');
    expect(p.hasCustomPosition).toBe(true);
    expect(startPositionFromFen('4k4/9/9/9/9/9/9/9/9/4K4')!.side).toBe('red');
    expect(startPositionFromFen('')).toBeNull();
  });

  it('turns an unreadable FEN into an empty board, never the initial position', () => {
    const p = startPositionFromFen('rnbakabnr/9/xyz; go infinite')!;
    expect(p.state.board.flat().every((c) => c === null)).toBe(true);
  });
});

describe('square presses', () => {
  const game = { state: freshGameState(), sideToMove: 'red' as const, selected: null };
  it.each([
    [{ col: 7, row: 2 }, null, true], // Red cannon with moves
    [{ col: 7, row: 7 }, null, false], // Black cannon
    [{ col: 4, row: 4 }, null, false], // empty square
    [{ col: 4, row: 2 }, { col: 7, row: 2 }, true], // legal target of the selected cannon
    [{ col: 7, row: 2 }, { col: 7, row: 2 }, true], // the selected square
    [{ col: 4, row: 5 }, { col: 7, row: 2 }, false], // not a target: a mark
  ])('%j with %j selected goes to the game: %s', (square, selected, expected) => {
    expect(shouldPlaySquarePress({ ...game, selected }, square)).toBe(expected);
  });
});

describe('finished games', () => {
  const moves = [{ side: 'red', from: { col: 7, row: 2 }, to: { col: 4, row: 2 } }] as GameMove[];
  const state = { ...freshGameState(), moves };
  const base = {
    sides: RED_USER,
    snapshot: { state, winner: 'red' as const, drawnReason: null },
    startBoard: boardFromFen(INITIAL_FEN),
    startSide: 'red' as const,
    searchDepth: 2,
    customDepth: false,
    hasCustomPosition: false,
  };

  it.each([
    [RED_USER, 'red', false, 'win'],
    [RED_USER, 'black', false, 'loss'],
    [BLACK_USER, 'black', false, 'win'],
    [RED_USER, null, true, 'draw'],
    [{ red: true, black: true }, 'red', false, 'draw'],
    [{ red: false, black: false }, 'black', false, 'draw'],
  ] as const)('sides %j, winner %s, drawn %s: %s', (sides, winner, drawn, outcome) => {
    expect(gameOutcome(sides, winner, drawn)).toBe(outcome);
  });

  it('records a free game as rated', () => {
    expect(finishedGameRecord(base)).toEqual({
      startFen: INITIAL_FEN,
      uciMoves: ['h2e2'],
      outcome: 'win',
      humanSide: 'red',
      depth: 2,
      customDepth: false,
      rated: true,
    });
  });

  it.each([
    [{ hasCustomPosition: true }],
    [{ customDepth: true }],
    [{ sides: { red: true, black: true } }],
  ])('does not rate %j', (over) => {
    expect(finishedGameRecord({ ...base, ...over })?.rated).toBe(false);
  });

  it('records nothing for a game without moves or still going', () => {
    expect(finishedGameRecord({ ...base, snapshot: { ...base.snapshot, state: freshGameState() } })).toBeNull();
    expect(finishedGameRecord({ ...base, snapshot: { ...base.snapshot, winner: null } })).toBeNull();
  });
});

describe('setup confirm', () => {
  const running = { engineSides: RED_USER, depth: 2, flipped: false, coach: false };
  it.each([
    [null, { engineSides: BLACK_USER, levelIndex: 0, coach: false }, null, null, { depth: 1, flipped: true }, true],
    [running, { engineSides: BLACK_USER, levelIndex: 1, coach: true }, null, null, { depth: 2, flipped: false }, false],
    [running, { engineSides: RED_USER, levelIndex: 3, coach: false }, null, null, { depth: 18, flipped: false }, true],
    [running, { engineSides: RED_USER, levelIndex: 1, coach: false }, 7, null, { depth: 2, flipped: false }, true],
  ])('running %j with %j', (run, form, working, stored, settings, fresh) => {
    const r = confirmSetup(run, form, working, stored);
    expect(r.newGame).toBe(fresh);
    expect(r.settings).toMatchObject(settings);
  });
});
