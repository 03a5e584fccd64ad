import { gameStateFromFen } from '../../board/rules/game';
import { parseUciMove } from '../../board/rules/uci';
import type { FakeEngine } from '../client/testing/fakeEngine';
import { installFakeEngine } from '../client/testing/fakeEngine';
import type { EngineGameController as Controller, EngineGameOptions } from './controller';

let fake: FakeEngine;
let controller: Controller | null = null;

const LINUX_UA = 'Mozilla/5.0 (X11; Linux x86_64)';
const WINDOWS_UA = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)';
const RED_ENGINE = { red: true, black: false };
const BLACK_ENGINE = { red: false, black: true };
const NO_ENGINE = { red: false, black: false };

const settle = () => vi.advanceTimersByTimeAsync(0);

async function setup(options: EngineGameOptions, ua = LINUX_UA, before?: (f: FakeEngine) => void): Promise<Controller> {
  vi.resetModules();
  fake = installFakeEngine();
  before?.(fake);
  const client = await import('../client/index');
  const { EngineGameController, realTimers } = await import('./controller');
  const c = new EngineGameController(options, realTimers, ua);
  c.start(client.openEngineChannel({ onError: (m) => c.onEngineError(m) }));
  controller = c;
  await settle();
  return c;
}

function play(c: Controller, uci: string) {
  const m = parseUciMove(uci)!;
  c.onSquarePress(m.from);
  c.onSquarePress(m.to);
}

const goLines = () => fake.sent.filter((l) => l.startsWith('go '));
const snap = () => controller!.getSnapshot();

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  controller?.dispose();
  controller = null;
  fake?.uninstall();
  vi.useRealTimers();
});

describe('engine start', () => {
  it('starts, readies the engine and reports ready on the first readyok', async () => {
    const c = await setup({ engineSides: NO_ENGINE });
    expect(fake.sent.slice(-3)).toEqual(['uci', 'ucinewgame', 'isready']);
    expect(c.getSnapshot().engineStatus).toBe('ready');
  });

  it('shows a start failure and lets the user move and take back, the computer not replying', async () => {
    const c = await setup({ engineSides: BLACK_ENGINE }, LINUX_UA, (f) => f.host.fail('pikafish_start', 'sidecar spawn failed: gone'));
    expect(snap()).toMatchObject({ engineStatus: 'error', errorMessage: 'sidecar spawn failed: gone' });
    play(c, 'h2e2');
    await vi.advanceTimersByTimeAsync(3000);
    expect(snap().state.moves).toHaveLength(1);
    expect(goLines()).toEqual([]);
    c.undo();
    expect(snap().state.moves).toHaveLength(0);
  });

  it('judges a start position whose side to move is mated at once, without asking the engine', async () => {
    const c = await setup({
      engineSides: RED_ENGINE,
      initialState: gameStateFromFen('3k5/4rr3/9/9/9/9/9/9/9/4K4 w - - 0 1'),
      initialSideToMove: 'red',
    });
    expect(c.getSnapshot().winner).toBe('black');
    await vi.advanceTimersByTimeAsync(2000);
    expect(goLines()).toEqual([]);
  });

  it('never starts the engine on an illegal position and says why', async () => {
    const c = await setup({ engineSides: RED_ENGINE, initialState: gameStateFromFen('4k4/9/9/9/9/9/9/9/9/3KK4 w - - 0 1') });
    expect(c.getSnapshot()).toMatchObject({ engineStatus: 'idle', errorMessage: 'play.status.illegalPosition' });
    expect(fake.log).toEqual([]);
  });
});

describe('engine moves', () => {
  it.each([
    [1, { engineMoveMultiPv: 1 }, LINUX_UA, 'setoption name MultiPV value 1', 'go depth 1'],
    [1, {}, LINUX_UA, 'setoption name MultiPV value 2', 'go depth 1'],
    [2, { engineMoveMultiPv: 1 }, LINUX_UA, 'setoption name MultiPV value 1', 'go depth 2'],
    [14, { engineMoveMultiPv: 2 }, LINUX_UA, 'setoption name MultiPV value 2', 'go depth 14'],
    [18, { engineMoveMultiPv: 3 }, LINUX_UA, 'setoption name MultiPV value 3', 'go depth 18'],
    [1, { engineMoveMultiPv: 1 }, WINDOWS_UA, 'setoption name MultiPV value 1', 'go depth 1 movetime 3000'],
    [18, {}, WINDOWS_UA, 'setoption name MultiPV value 2', 'go depth 18 movetime 20000'],
    [7, {}, WINDOWS_UA, 'setoption name MultiPV value 2', 'go depth 7 movetime 8000'],
    [14, { moveTimeMs: 5000 }, LINUX_UA, 'setoption name MultiPV value 2', 'go depth 14 movetime 5000'],
  ])('depth %i with %j on %s sends %s and %s', async (depth, extra, ua, multipv, go) => {
    await setup({ engineSides: RED_ENGINE, searchDepth: depth, ...extra }, ua);
    expect(fake.sent.slice(-3)).toEqual([
      multipv,
      'position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1',
      go,
    ]);
    expect(snap().engineStatus).toBe('thinking');
  });

  it('shows an instant reply only 1.5 s after the request when a user plays', async () => {
    fake = undefined as never;
    const c = await setup({ engineSides: BLACK_ENGINE, searchDepth: 1 }, LINUX_UA, (f) => {
      f.onGo = () => ['info depth 1 score cp 5 pv h9g7', 'bestmove h9g7'];
    });
    play(c, 'h2e2');
    await settle();
    expect(fake.sent.at(-2)).toBe('position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2');
    await vi.advanceTimersByTimeAsync(1499);
    expect(snap().state.moves).toHaveLength(1);
    expect(snap().engineStatus).toBe('thinking');
    await vi.advanceTimersByTimeAsync(1);
    expect(snap().state.moves.map((m) => m.notation)).toEqual(['P2-5', 'M8.7']);
    expect(snap().engineStatus).toBe('ready');
  });

  it('waits 1 s before each search when the computer plays both sides, then plays at once', async () => {
    let replies = ['bestmove h2e2', 'bestmove h9g7'];
    await setup({ engineSides: { red: true, black: true }, searchDepth: 1 }, LINUX_UA, (f) => {
      f.onGo = () => (replies.length ? [replies.shift()!] : null);
    });
    await vi.advanceTimersByTimeAsync(999);
    expect(goLines()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(goLines()).toHaveLength(1);
    expect(snap().state.moves).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(snap().state.moves).toHaveLength(2);
    replies = [];
  });

  it('makes the user the winner when the engine has no move', async () => {
    await setup({ engineSides: RED_ENGINE }, LINUX_UA, (f) => {
      f.onGo = () => ['info depth 0 score mate 0', 'bestmove (none)'];
    });
    await settle();
    expect(snap()).toMatchObject({ winner: 'black', engineStatus: 'ready' });
  });

  // The engine (Black) answers the user's first move with a move it cannot play: the game says so, waits
  // without asking again, and goes on after undo or a new game.
  it.each([
    ['an illegal move', 'a9a5'],
    ['a move of the wrong side', 'a0a1'],
    ['an unreadable move', 'z9q'],
  ])('stops on %s, says which, and goes on after undo or a new game', async (_name, answer) => {
    let bad = true;
    const c = await setup({ engineSides: BLACK_ENGINE }, LINUX_UA, (f) => {
      f.onGo = () => [`bestmove ${bad ? answer : 'h9g7'}`];
    });
    play(c, 'h2e2');
    await vi.advanceTimersByTimeAsync(5000);
    expect(snap()).toMatchObject({
      errorMessage: 'play.status.engineIllegalMove',
      rejectedEngineMove: answer,
      engineHalted: true,
      engineStatus: 'ready',
    });
    expect(snap().state.moves).toHaveLength(1);
    expect(goLines()).toHaveLength(1);

    // undo takes back the user's move; the user moves again and the engine is asked again
    c.undo();
    expect(snap()).toMatchObject({ errorMessage: null, rejectedEngineMove: null, engineHalted: false, sideToMove: 'red' });
    expect(snap().state.moves).toHaveLength(0);
    play(c, 'h2e2');
    await vi.advanceTimersByTimeAsync(5000);
    expect(goLines()).toHaveLength(2);
    expect(snap()).toMatchObject({ rejectedEngineMove: answer, engineHalted: true });

    // a new game starts over; with a sound engine the game goes on
    bad = false;
    c.newGame();
    expect(snap()).toMatchObject({ errorMessage: null, engineHalted: false, engineStatus: 'ready' });
    expect(snap().state.moves).toHaveLength(0);
    play(c, 'h2e2');
    await vi.advanceTimersByTimeAsync(5000);
    expect(snap().state.moves).toHaveLength(2);
    expect(snap()).toMatchObject({ errorMessage: null, engineHalted: false });
  });

  it('stops after a CRITICAL ERROR without asking again', async () => {
    await setup({ engineSides: RED_ENGINE }, LINUX_UA, (f) => {
      f.onGo = () => ['info string CRITICAL ERROR: king outside its palace', 'bestmove (none)'];
    });
    await vi.advanceTimersByTimeAsync(5000);
    expect(snap()).toMatchObject({ errorMessage: 'play.status.illegalPosition', engineStatus: 'ready', winner: null, engineHalted: true });
    expect(goLines()).toHaveLength(1);
  });

  it('ignores the late bestmove of a search the user took over', async () => {
    const c = await setup({ engineSides: RED_ENGINE });
    expect(snap().engineStatus).toBe('thinking');
    c.setOptions({ engineSides: NO_ENGINE });
    expect(snap().engineStatus).toBe('ready');
    await settle(); // the stopped search answers "bestmove (none)"
    fake.print('bestmove h2e2'); // and a stray one
    await vi.advanceTimersByTimeAsync(2000);
    expect(snap().state.moves).toHaveLength(0);
    expect(snap().winner).toBeNull();
  });

  it('keeps the computer out of a third repetition with searchmoves, and refuses it to the user', async () => {
    const replies = ['bestmove i9i8', 'bestmove i8i9', 'bestmove i9i8'];
    const c = await setup({ engineSides: BLACK_ENGINE, searchDepth: 1 }, LINUX_UA, (f) => {
      f.onGo = () => (replies.length ? [replies.shift()!] : null);
    });
    for (const move of ['a0a1', 'a1a0', 'a0a1', 'a1a0']) {
      play(c, move);
      await vi.advanceTimersByTimeAsync(1500);
    }
    // Black's i8i9 would bring back the start position a third time.
    expect(goLines().at(-1)).toMatch(/^go depth 1 searchmoves /);
    expect(goLines().at(-1)).not.toContain('i8i9');
    fake.answer('bestmove i8i7');
    await vi.advanceTimersByTimeAsync(1500);
    expect(snap().state.moves).toHaveLength(8);
  });

  it('refuses a user move that repeats a position a third time while another exists', async () => {
    const c = await setup({ engineSides: NO_ENGINE });
    for (const move of ['a0a1', 'i9i8', 'a1a0', 'i8i9', 'a0a1', 'i9i8', 'a1a0']) play(c, move);
    expect(snap().state.moves).toHaveLength(7);
    play(c, 'i8i9');
    expect(snap().state.moves).toHaveLength(7);
    expect(snap().notice).toBe('play.status.noRepetition');
    await vi.advanceTimersByTimeAsync(2500);
    expect(snap().notice).toBeNull();
  });

  it('takes back both moves after the computer replied', async () => {
    const c = await setup({ engineSides: BLACK_ENGINE, searchDepth: 1 }, LINUX_UA, (f) => {
      f.onGo = () => ['bestmove h9g7'];
    });
    play(c, 'h2e2');
    await vi.advanceTimersByTimeAsync(1500);
    expect(snap().state.moves).toHaveLength(2);
    c.undo();
    expect(snap().state.moves).toHaveLength(0);
    expect(snap().sideToMove).toBe('red');
  });
});

describe('hints', () => {
  const HINT_LINES = [
    'info depth 18 multipv 1 score cp 50 pv h2e2 h9g7',
    'info depth 18 multipv 2 score cp -60 pv b2e2',
    'info depth 18 multipv 3 score cp 45 pv b0c2',
    'info depth 18 multipv 4 score cp 0 pv g3g4',
    'bestmove h2e2',
  ];

  it.each([
    [null, 'setoption name MultiPV value 2', ['P2-5']],
    [4, 'setoption name MultiPV value 4', ['P2-5', 'P8-5', 'M8.7', 'C3.1']],
  ])('with hint lines %s asks %s and shows %j', async (hintMultiPv, multipv, notations) => {
    const c = await setup({ engineSides: BLACK_ENGINE, hintMultiPv });
    fake.onGo = (req) => HINT_LINES.filter((l) => !/multipv (\d+)/.test(l) || Number(/multipv (\d+)/.exec(l)![1]) <= req.multiPv);
    c.requestHint();
    expect(snap().hintLoading).toBe(true);
    expect(fake.sent.slice(-3)[0]).toBe(multipv);
    expect(goLines().at(-1)).toBe('go depth 18 movetime 8000');
    await settle();
    expect(snap().hintMoves.map((m) => m.notation)).toEqual(notations);
    expect(snap().hintLoading).toBe(false);
    c.clearHint();
    expect(snap().hintMoves).toEqual([]);
  });

  it('stops the coach’s search for a hint and starts the hint after its bestmove', async () => {
    const c = await setup({ engineSides: BLACK_ENGINE, coachEnabled: true });
    expect(goLines()).toEqual(['go depth 12']);
    c.requestHint();
    expect(fake.sent.at(-1)).toBe('stop');
    await settle();
    expect(goLines()).toEqual(['go depth 12', 'go depth 18 movetime 8000']);
    fake.answer('info depth 18 multipv 1 score cp 20 pv b2e2', 'bestmove b2e2');
    await settle();
    expect(snap().hintMoves.map((m) => m.notation)).toEqual(['P8-5']);
  });
});

describe('coach', () => {
  async function coachGame() {
    const c = await setup({ engineSides: BLACK_ENGINE, coachEnabled: true, searchDepth: 1 });
    expect(fake.sent.slice(-3)).toEqual([
      'setoption name MultiPV value 1',
      'position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1',
      'go depth 12',
    ]);
    fake.answer('info depth 12 score cp 30 pv h2e2 h9g7', 'bestmove h2e2');
    await settle();
    return c;
  }

  it('pauses on a mistake and shows the better move', async () => {
    const c = await coachGame();
    play(c, 'a3a4');
    expect(snap().coachPause).toBe(true);
    expect(fake.sent.at(-2)).toMatch(/moves a3a4$/);
    // Black to move: +400 for Black is -400 for Red, a loss of 430 for Red.
    fake.answer('info depth 12 score cp 400 pv h9g7', 'bestmove h9g7');
    await settle();
    expect(snap().coachFeedback).toMatchObject({ quality: 'mistake', cpLoss: 430 });
    expect(snap().coachFeedback?.bestMove.notation).toBe('P2-5');
    expect(goLines()).toHaveLength(2); // the engine waits while the coach speaks
    c.revealCoachBetter();
    expect(snap()).toMatchObject({ coachPause: false, coachFeedback: null });
    expect(snap().state.moves).toHaveLength(0);
    expect(snap().hintMoves.map((m) => m.notation)).toEqual(['P2-5']);
  });

  it('judges the retry after "show better move" against the position before the taken-back move', async () => {
    const c = await coachGame();
    play(c, 'a3a4');
    fake.answer('info depth 12 score cp 400 pv h9g7', 'bestmove h9g7');
    await settle();
    c.revealCoachBetter();
    // Red was +30 before; after b2e2 Black's -10 is Red's +10: a loss of 20, a good move.
    play(c, 'b2e2');
    expect(snap().coachPause).toBe(true);
    fake.answer('info depth 12 score cp -10 pv h9g7', 'bestmove h9g7');
    await settle();
    expect(snap()).toMatchObject({ coachPause: false, coachFeedback: null });
    expect(goLines().at(-1)).toBe('go depth 1');
  });

  it('lets a good move through and the engine reply', async () => {
    const c = await coachGame();
    play(c, 'b2e2');
    fake.answer('info depth 12 score cp -10 pv h9g7', 'bestmove h9g7');
    await settle();
    expect(snap()).toMatchObject({ coachPause: false, coachFeedback: null });
    expect(goLines().at(-1)).toBe('go depth 1');
  });

  it('does not judge the best move itself', async () => {
    const c = await coachGame();
    play(c, 'h2e2');
    expect(snap().coachPause).toBe(false);
    expect(goLines().at(-1)).toBe('go depth 1');
  });

  it('continues after feedback and lets the engine move', async () => {
    const c = await coachGame();
    play(c, 'a3a4');
    fake.answer('info depth 12 score mate 2 pv h9g7', 'bestmove h9g7');
    await settle();
    expect(snap().coachFeedback?.quality).toBe('blunder');
    c.continueCoach();
    await settle();
    expect(goLines().at(-1)).toBe('go depth 1');
  });
});

describe('play preferences', () => {
  it.each([
    [4, { humanSide: 'black', depth: 18 }, { engineSides: { red: true, black: false }, depth: 18, coach: false }],
    [9, { engineSides: { red: false, black: true }, depth: 10, coach: true }, { engineSides: { red: false, black: true }, depth: 2, coach: true }],
    [9, { engineSides: { red: false, black: 'yes' }, humanSide: 'red', depth: 14, coach: true }, { engineSides: { red: false, black: true }, depth: 14, coach: false }],
    [3, { humanSide: 'white', depth: 5 }, null],
    [3, { humanSide: 'red' }, null],
    [3, 'nonsense', null],
  ])('version %i %j migrates to %j', async (version, stored, expected) => {
    const { migratePlayPreferences } = await import('./preferences');
    expect(migratePlayPreferences({ preferences: stored }, version)).toEqual({ preferences: expected });
  });

  it.each([
    [18, 4, 18],
    [10, 9, 2],
    [13, 5, 2],
    [20, 5, 18],
    [5, 8, 1],
    [8, 8, 2],
    [14, 10, 14],
    [7, 10, 7],
  ])('depth %i stored by version %i becomes %i', async (depth, version, expected) => {
    const { migratePlayDepth } = await import('./preferences');
    expect(migratePlayDepth(depth, version)).toBe(expected);
  });

  it('reads an old stored value back through the migration', async () => {
    vi.resetModules();
    fake = installFakeEngine();
    fake.host.kv.set('play-preferences', JSON.stringify({ state: { preferences: { humanSide: 'black', depth: 45 } }, version: 4 }));
    const { usePlayPreferenceStore, playSessionFromPreferences } = await import('./preferences');
    await usePlayPreferenceStore.readBack();
    const prefs = usePlayPreferenceStore.getState().preferences!;
    expect(prefs).toEqual({ engineSides: { red: true, black: false }, depth: 18, coach: false });
    expect(playSessionFromPreferences(prefs)).toEqual({ engineSides: { red: true, black: false }, depth: 18, flipped: true, coach: false });
  });
});
