import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FORK_ITEM } from '../study/__fixtures__/forkItem';
import {
  MAIN_STACK,
  choiceTarget,
  deriveCucView,
  footnoteFrame,
  forkReturnTarget,
  framesKey,
  mainFrame,
  readCuc,
  variantFrame,
  type Cuc,
  type FrameStack,
} from '../study';
import {
  BOOK_AUTO_PLAY_MOVE_MS,
  BookAutoPlay,
  bookAutoPlayCanReturnToFork,
  bookAutoPlayChoiceKey,
  bookAutoPlayHoldMs,
  bookAutoPlayKnownKeysFromPosition,
  bookAutoPlayPlayingAction,
  bookAutoPlayStackVisitKeys,
  bookAutoPlayWaitSecondsLeft,
} from './autoPlay';

const fork = readCuc(FORK_ITEM);
const ft = (a: [number, number], b: [number, number]) => [a, b];
/** Three pairs on the main line, nothing else. */
const plain = readCuc({
  id: 1,
  title: 'plain',
  mainline: {
    label: 'main',
    moves: [
      { step: 1, red: 'P2-5', redFromTo: ft([7, 2], [4, 2]), black: 'M8.7', blackFromTo: ft([7, 9], [6, 7]) },
      { step: 2, red: 'M2.3', redFromTo: ft([7, 0], [6, 2]), black: 'X9.1', blackFromTo: ft([8, 9], [8, 8]), comment: 'Hai bên ra quân.' },
      { step: 3, red: 'X1-2', redFromTo: ft([8, 0], [7, 0]), black: 'M2.3', blackFromTo: ft([1, 9], [2, 7]) },
    ],
  },
});

/** A short name of a stack for the logs: main/f1/vB, m1, … */
const name = (stack: FrameStack) =>
  stack
    .map((f) => (f.type === 'main' ? 'main' : f.type === 'footnote' ? `f${f.footnoteId}` : f.type === 'variant' ? `v${f.label}` : `m${f.methodId}`))
    .join('/');

/** The viewer around the machine: its navigation over the item, with every change synced as a render would. */
function viewer(cuc: Cuc, start: { stack: FrameStack; step: number } = { stack: MAIN_STACK, step: 0 }) {
  const t0 = Date.now();
  let place = start;
  let running = true;
  let speech = { settledFor: '', played: false };
  const log: string[] = [];
  const speechKey = () => `${framesKey(place.stack)}@${place.step}`;
  const view = () => deriveCucView(cuc, 0, place.stack, place.step);
  const snapshot = () => {
    const v = view();
    return {
      enabled: true,
      running,
      itemId: cuc.id,
      step: place.step,
      maxStep: v.maxStep,
      stack: place.stack,
      atBranchPicker: v.showBranchPicker,
      choiceKeys: v.branchChoices.map((c) => bookAutoPlayChoiceKey(place.stack, c)),
      ttsSettled: speech.settledFor === speechKey(),
      playedAudio: speech.settledFor === speechKey() && speech.played,
      hasComment: false,
    };
  };
  let announce = async () => false;
  const render = () => void Promise.resolve().then(() => machine.sync(snapshot()));
  const go = (stack: FrameStack, step: number, why: string) => {
    place = { stack, step };
    log.push(`${Date.now() - t0} ${why} ${name(stack)}@${step}`);
    // speech settles at once unless a test holds it
    if (autoSettle) speech = { settledFor: speechKey(), played: false };
    render();
  };
  let autoSettle = true;
  speech = { settledFor: speechKey(), played: false };
  const machine = new BookAutoPlay({
    setStep: (n) => go(place.stack, n, 'step'),
    onPickChoice: (i) => {
      const c = view().branchChoices[i];
      if (!c) return false;
      const t = choiceTarget(cuc, 0, place.stack, c);
      go(t.stack, t.step, 'pick');
      return true;
    },
    onReturnToFork: () => {
      const t = forkReturnTarget(cuc, 0, place.stack);
      if (!t) return false;
      go(t.stack, t.step, 'fork');
      return true;
    },
    onGetReturnTarget: () => forkReturnTarget(cuc, 0, place.stack),
    onStepBack: () => {
      const t = view().stepBackTarget;
      if (!t) return false;
      go(t.stack, t.step, 'back');
      return true;
    },
    onAnnounceReturn: () => {
      log.push(`${Date.now() - t0} announce`);
      return announce();
    },
    onResetLine: () => undefined,
    onSeedKeys: () => {
      const v = view();
      return {
        visited: bookAutoPlayStackVisitKeys(place.stack),
        known: bookAutoPlayKnownKeysFromPosition(cuc, 0, place.stack, v.branchChoices.map((c) => bookAutoPlayChoiceKey(place.stack, c))),
      };
    },
    onStop: () => {
      log.push(`${Date.now() - t0} stop`);
      running = false;
      render();
    },
  });
  render();
  return {
    log,
    machine,
    get place() {
      return place;
    },
    holdSpeech() {
      autoSettle = false;
      speech = { settledFor: '', played: false };
      render();
    },
    settleSpeech(played: boolean) {
      speech = { settledFor: speechKey(), played };
      render();
    },
    setAnnounce(f: () => Promise<boolean>) {
      announce = f;
    },
    /** The user pressed a control: the viewer switches auto play off and moves. */
    userMoves(stack: FrameStack, step: number) {
      running = false;
      go(stack, step, 'user');
    },
  };
}

beforeEach(() => void vi.useFakeTimers({ now: 0 }));
afterEach(() => void vi.useRealTimers());

describe('auto-play rules', () => {
  it.each([
    [true, 5, true, true, 400],
    [false, 0, true, true, 0],
    [false, 3, true, false, 5000],
    [false, 3, true, true, 1400],
    [false, 3, false, true, 1400],
  ])('hold after (spoken %s, step %i, comment %s, running %s) is %i ms', (played, step, comment, running, ms) => {
    expect(bookAutoPlayHoldMs(played, step, comment, running)).toBe(ms);
  });

  it.each([
    [{ step: 2, maxStep: 4, atBranchPicker: false, nextUnvisitedIndex: null, canReturnToFork: true, hasUnvisitedRemaining: true }, 'step'],
    [{ step: 4, maxStep: 4, atBranchPicker: true, nextUnvisitedIndex: 1, canReturnToFork: false, hasUnvisitedRemaining: true }, 'pick'],
    [{ step: 4, maxStep: 4, atBranchPicker: true, nextUnvisitedIndex: null, canReturnToFork: true, hasUnvisitedRemaining: true }, 'return-fork'],
    [{ step: 4, maxStep: 4, atBranchPicker: true, nextUnvisitedIndex: null, canReturnToFork: true, hasUnvisitedRemaining: false }, 'end'],
    [{ step: 4, maxStep: 4, atBranchPicker: false, nextUnvisitedIndex: null, canReturnToFork: true, hasUnvisitedRemaining: true }, 'return-fork'],
    [{ step: 4, maxStep: 4, atBranchPicker: false, nextUnvisitedIndex: null, canReturnToFork: false, hasUnvisitedRemaining: true }, 'end'],
  ] as const)('action %#', (input, action) => {
    expect(bookAutoPlayPlayingAction(input)).toBe(action);
  });

  it('knows when a return is possible, the countdown and the visited parts of a stack', () => {
    expect(bookAutoPlayCanReturnToFork(MAIN_STACK)).toBe(false);
    expect(bookAutoPlayCanReturnToFork([{ type: 'method', methodId: 1 }])).toBe(true);
    expect(bookAutoPlayWaitSecondsLeft(250, 3000)).toBe(3);
    expect(bookAutoPlayWaitSecondsLeft(4000, 3000)).toBe(0);
    const b: FrameStack = [mainFrame(), footnoteFrame(1), variantFrame('B')];
    expect(bookAutoPlayStackVisitKeys(b)).toEqual([framesKey(b.slice(0, 1)), framesKey(b.slice(0, 2)), framesKey(b)]);
  });

  it('seeds the known keys from the forks above the place', () => {
    const b: FrameStack = [mainFrame(), footnoteFrame(1), variantFrame('B')];
    const known = bookAutoPlayKnownKeysFromPosition(fork, 0, b, []);
    const mainEnd = deriveCucView(fork, 0, MAIN_STACK, deriveCucView(fork, 0, MAIN_STACK, 0).maxStep);
    expect(known).toEqual(mainEnd.branchChoices.map((c) => bookAutoPlayChoiceKey(MAIN_STACK, c)));
    expect(known).toContain(framesKey(b));
  });
});

describe('auto-play machine', () => {
  it('plays a plain line a move every 1400 ms, the first at once, and stops 2500 ms after the last', async () => {
    const v = viewer(plain);
    await vi.advanceTimersByTimeAsync(20_000);
    const m = BOOK_AUTO_PLAY_MOVE_MS;
    expect(v.log).toEqual([
      `0 step main@1`,
      `${m} step main@2`,
      `${2 * m} step main@3`,
      `${3 * m} step main@4`,
      `${4 * m} step main@5`,
      `${5 * m} step main@6`,
      `${5 * m + 2500} stop`,
    ]);
    expect(v.machine.phase).toBe('idle');
  });

  it('waits for the spoken comment and moves 400 ms after it ended', async () => {
    const v = viewer(plain);
    await vi.advanceTimersByTimeAsync(0);
    v.holdSpeech();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(v.log).toEqual(['0 step main@1']);
    v.settleSpeech(true);
    await vi.advanceTimersByTimeAsync(399);
    expect(v.log).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(v.log[1]).toBe('10400 step main@2');
  });

  it('enters every branch in turn, announcing each return and walking back every 320 ms', async () => {
    const v = viewer(fork);
    await vi.advanceTimersByTimeAsync(120_000);
    const picks = v.log.filter((l) => l.includes(' pick ')).map((l) => l.split(' ')[2]);
    // the main line's end offers A, B, the plain footnote "1" and two methods; method 1 forks again
    expect(picks).toEqual(['main/f1/vA@1', 'main/f1/vB@2', 'main/f1@1', 'm1@1', 'm1/fm/v1@1', 'm1/fm/v2@1', 'm2@1']);
    expect(v.log.filter((l) => l.endsWith('announce'))).toHaveLength(6);
    expect(v.log.at(-1)).toMatch(/ stop$/);
    // each return: the announcement, 1200 ms without speech, then steps back 320 ms apart
    const first = v.log.findIndex((l) => l.endsWith('announce'));
    const at = (i: number) => Number(v.log[i].split(' ')[0]);
    expect(v.log[first + 1]).toMatch(/ back /);
    expect(at(first + 1) - at(first)).toBe(1200 + 320);
    if (v.log[first + 2].includes(' back ')) expect(at(first + 2) - at(first + 1)).toBe(320);
  });

  it('started inside variant B, plays B, then returns for the unvisited branches of the fork', async () => {
    const b: FrameStack = [mainFrame(), footnoteFrame(1), variantFrame('B')];
    const v = viewer(fork, { stack: b, step: 1 });
    v.setAnnounce(async () => true);
    await vi.advanceTimersByTimeAsync(120_000);
    const picks = v.log.filter((l) => l.includes(' pick ')).map((l) => l.split(' ')[2]);
    // B and the main line count as seen: A, the footnote "1" and the methods remain
    expect(picks).toEqual(['main/f1/vA@1', 'main/f1@1', 'm1@1', 'm1/fm/v1@1', 'm1/fm/v2@1', 'm2@1']);
    // a spoken announcement needs no pause: the first step back comes 320 ms after it
    const first = v.log.findIndex((l) => l.endsWith('announce'));
    expect(Number(v.log[first + 1].split(' ')[0]) - Number(v.log[first].split(' ')[0])).toBe(320);
  });

  it('stops on user input: nothing moves by itself afterwards', async () => {
    const v = viewer(plain);
    await vi.advanceTimersByTimeAsync(1500);
    v.userMoves(MAIN_STACK, 5);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(v.log).toEqual(['0 step main@1', '1400 step main@2', '1500 user main@5']);
    expect(v.machine.phase).toBe('idle');
  });
});
