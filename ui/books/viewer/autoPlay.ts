// Book auto play: walks the viewer through an item by itself, line by line, waiting for each spoken
// comment, entering every branch offered at a line's end in turn and walking back to the fork after
// each, until every branch reachable from where it started has been played.
//
// `BookAutoPlay` is the state machine between the viewer's navigation and its callbacks. It owns no
// React state: the viewer calls `sync` after every render with what it shows, and the machine answers
// through the callbacks, on the timers it was given.

import {
  choiceTargetFrames,
  collectAllChoiceArrows,
  forkReturnTarget,
  framesKey,
  stacksEqual,
  tryResolve,
  type BranchChoice,
  type Cuc,
  type FrameStack,
  type NavTarget,
} from '../study';

export const BOOK_AUTO_PLAY_START_MS = 0;
export const BOOK_AUTO_PLAY_MOVE_MS = 1400;
export const BOOK_AUTO_PLAY_AFTER_AUDIO_MS = 400;
export const BOOK_AUTO_PLAY_NO_AUDIO_COMMENT_MS = 5000;
export const BOOK_AUTO_PLAY_NEXT_MS = 2500;
export const BOOK_AUTO_PLAY_REWIND_MS = 320;
export const BOOK_AUTO_PLAY_ANNOUNCE_FALLBACK_MS = 1200;
/** How many forks above the start the known keys are gathered from. */
const SEED_LEVELS = 16;

export type AutoPlayPhase = 'idle' | 'waiting' | 'playing' | 'announcing' | 'rewinding' | 'ending';

/** The key of a choice: the frames entering it produces. */
export const bookAutoPlayChoiceKey = (stack: FrameStack, choice: BranchChoice): string =>
  framesKey(choiceTargetFrames(stack, choice));

export function bookAutoPlayWaitSecondsLeft(elapsed: number, total: number = BOOK_AUTO_PLAY_START_MS): number {
  return Math.max(0, Math.ceil((total - elapsed) / 1000));
}

export function bookAutoPlayNextUnvisitedIndex(keys: readonly string[], visited: ReadonlySet<string>): number | null {
  const i = keys.findIndex((k) => !visited.has(k));
  return i < 0 ? null : i;
}

export function bookAutoPlayCanReturnToFork(stack: FrameStack): boolean {
  return (stack.length === 1 && stack[0].type === 'method') || stack.length > 1;
}

export function bookAutoPlayHasUnvisitedRemaining(known: readonly string[], visited: ReadonlySet<string>): boolean {
  return known.some((k) => !visited.has(k));
}

/** The keys of the stack and of each of its leading parts. */
export function bookAutoPlayStackVisitKeys(stack: FrameStack): string[] {
  return stack.map((_, i) => framesKey(stack.slice(0, i + 1)));
}

/** The shown choices' keys, then those of the choices at every fork above the stack (16 levels at most). */
export function bookAutoPlayKnownKeysFromPosition(cuc: Cuc, gameIndex: number, stack: FrameStack, currentKeys: readonly string[]): string[] {
  const keys = new Set(currentKeys);
  let from = stack;
  for (let level = 0; level < SEED_LEVELS; level++) {
    const target = forkReturnTarget(cuc, gameIndex, from);
    if (!target) break;
    const line = tryResolve(cuc, gameIndex, target.stack);
    if (!line) break;
    for (const c of collectAllChoiceArrows(cuc, gameIndex, target.stack, line.moves, line.footnotes)) {
      keys.add(bookAutoPlayChoiceKey(target.stack, c));
    }
    if (stacksEqual(target.stack, from)) break;
    from = target.stack;
  }
  return [...keys];
}

export function bookAutoPlayHoldMs(playedAudio: boolean, step: number, hasComment: boolean, running: boolean): number {
  if (playedAudio) return BOOK_AUTO_PLAY_AFTER_AUDIO_MS;
  if (step === 0) return 0;
  if (hasComment && !running) return BOOK_AUTO_PLAY_NO_AUDIO_COMMENT_MS;
  return BOOK_AUTO_PLAY_MOVE_MS;
}

export type AutoPlayAction = 'step' | 'pick' | 'return-fork' | 'end';

export function bookAutoPlayPlayingAction(p: {
  step: number;
  maxStep: number;
  atBranchPicker: boolean;
  nextUnvisitedIndex: number | null;
  canReturnToFork: boolean;
  hasUnvisitedRemaining: boolean;
}): AutoPlayAction {
  const returnOrEnd = p.canReturnToFork && p.hasUnvisitedRemaining ? 'return-fork' : 'end';
  if (p.atBranchPicker) return p.nextUnvisitedIndex != null ? 'pick' : returnOrEnd;
  return p.step < p.maxStep ? 'step' : returnOrEnd;
}

export function bookAutoPlayAtTarget(stack: FrameStack, step: number, target: NavTarget | null): boolean {
  return target != null && step === target.step && stacksEqual(stack, target.stack);
}

/** What the viewer shows, passed to `sync` after every render. */
export interface AutoPlaySnapshot {
  enabled: boolean;
  running: boolean;
  itemId: number;
  step: number;
  maxStep: number;
  stack: FrameStack;
  atBranchPicker: boolean;
  choiceKeys: readonly string[];
  ttsSettled: boolean;
  playedAudio: boolean;
  hasComment: boolean;
}

export interface AutoPlayCallbacks {
  setStep: (step: number) => void;
  onPickChoice: (index: number) => boolean;
  onReturnToFork: () => boolean;
  onGetReturnTarget: () => NavTarget | null;
  onStepBack: () => boolean;
  onAnnounceReturn: () => Promise<boolean>;
  onResetLine: () => void;
  onSeedKeys: () => { visited: readonly string[]; known: readonly string[] };
  onStop: () => void;
  /** Auto play went idle (stop any speech). */
  onIdle?: () => void;
  /** The phase or the countdown changed. */
  onChange?: () => void;
}

export interface AutoPlayTimers {
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}
const REAL_TIMERS: AutoPlayTimers = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

export class BookAutoPlay {
  phase: AutoPlayPhase = 'idle';
  waitSecondsLeft: number | null = null;
  visited = new Set<string>();
  known: string[] = [];
  returnTarget: NavTarget | null = null;

  private last: AutoPlaySnapshot | null = null;
  private activity = '';
  private scheduledFor = '';
  private pending: unknown = null;
  /** Raised on every start, stop and item change: answers of an older run are ignored. */
  private run = 0;

  constructor(
    private readonly cb: AutoPlayCallbacks,
    private readonly timers: AutoPlayTimers = REAL_TIMERS,
  ) {}

  get returning(): boolean {
    return this.phase === 'announcing' || this.phase === 'rewinding';
  }

  /** Call after every render with what is shown. */
  sync(s: AutoPlaySnapshot): void {
    this.last = s;
    if (s.running && !s.enabled) this.cb.onStop();
    const active = s.enabled && s.running;
    const activity = `${active}:${s.itemId}`;
    if (activity !== this.activity) {
      this.activity = activity;
      this.run++;
      this.cancel();
      if (!active) {
        this.setPhase('idle');
        this.cb.onIdle?.();
        return;
      }
      const seed = this.cb.onSeedKeys();
      this.visited = new Set(seed.visited);
      this.known = [...seed.known];
      this.returnTarget = null;
      this.cb.onResetLine();
      this.setPhase(BOOK_AUTO_PLAY_START_MS > 0 ? 'waiting' : 'playing');
    }
    if (active) this.schedule(s);
  }

  /** Stops everything pending (the viewer's own stop goes through `running`). */
  dispose(): void {
    this.run++;
    this.cancel();
  }

  private cancel(): void {
    if (this.pending != null) this.timers.clearTimeout(this.pending);
    this.pending = null;
    this.scheduledFor = '';
  }

  private setPhase(phase: AutoPlayPhase): void {
    if (this.phase === phase) return;
    this.phase = phase;
    this.scheduledFor = '';
    this.cb.onChange?.();
  }

  private later(ms: number, run: () => void): void {
    const token = this.run;
    this.pending = this.timers.setTimeout(() => {
      this.pending = null;
      if (token === this.run) run();
    }, ms);
  }

  /** Moves to another phase and plans its step at once from the last snapshot. */
  private enter(phase: AutoPlayPhase): void {
    this.cancel();
    this.setPhase(phase);
    if (this.last) this.schedule(this.last);
  }

  private schedule(s: AutoPlaySnapshot): void {
    const state = JSON.stringify([this.phase, s.step, s.maxStep, s.atBranchPicker, framesKey(s.stack), s.choiceKeys, s.ttsSettled, s.playedAudio, s.hasComment]);
    if (state === this.scheduledFor) return;
    this.cancel();
    this.scheduledFor = state;
    switch (this.phase) {
      case 'waiting':
        return this.planWaiting(0);
      case 'playing':
        return this.planPlaying(s);
      case 'announcing':
        return this.planAnnouncing();
      case 'rewinding':
        return this.planRewinding(s);
      case 'ending':
        return this.later(BOOK_AUTO_PLAY_NEXT_MS, () => {
          this.setPhase('idle');
          this.cb.onStop();
        });
      default:
        return;
    }
  }

  private planWaiting(elapsed: number): void {
    this.waitSecondsLeft = bookAutoPlayWaitSecondsLeft(elapsed);
    this.cb.onChange?.();
    if (elapsed >= BOOK_AUTO_PLAY_START_MS) {
      this.waitSecondsLeft = null;
      this.enter('playing');
      return;
    }
    this.later(250, () => this.planWaiting(elapsed + 250));
  }

  private planPlaying(s: AutoPlaySnapshot): void {
    if (!s.ttsSettled) return;
    for (const k of s.choiceKeys) if (!this.known.includes(k)) this.known.push(k);
    // Nothing left: the ending's own hold is the last move's time on screen.
    if (this.actionFor(s) === 'end') return this.enter('ending');
    const hold = bookAutoPlayHoldMs(s.playedAudio, s.step, s.hasComment, true);
    this.later(hold, () => this.act());
  }

  private actionFor(s: AutoPlaySnapshot): AutoPlayAction {
    return bookAutoPlayPlayingAction({
      step: s.step,
      maxStep: s.maxStep,
      atBranchPicker: s.atBranchPicker,
      nextUnvisitedIndex: bookAutoPlayNextUnvisitedIndex(s.choiceKeys, this.visited),
      canReturnToFork: bookAutoPlayCanReturnToFork(s.stack),
      hasUnvisitedRemaining: bookAutoPlayHasUnvisitedRemaining(this.known, this.visited),
    });
  }

  private act(): void {
    const s = this.last;
    if (!s) return;
    const action = this.actionFor(s);
    if (action === 'step') {
      this.scheduledFor = '';
      this.cb.setStep(Math.min(s.maxStep, s.step + 1));
    } else if (action === 'pick') {
      const index = bookAutoPlayNextUnvisitedIndex(s.choiceKeys, this.visited);
      if (index == null) return this.enter('ending');
      this.visited.add(s.choiceKeys[index]);
      this.scheduledFor = '';
      if (!this.cb.onPickChoice(index)) this.enter('ending');
    } else if (action === 'return-fork') {
      const target = this.cb.onGetReturnTarget();
      if (!target) return this.enter('ending');
      this.returnTarget = target;
      this.enter('announcing');
    } else {
      this.enter('ending');
    }
  }

  private planAnnouncing(): void {
    const token = this.run;
    void this.cb
      .onAnnounceReturn()
      .catch(() => false)
      .then((spoken) => {
        if (token !== this.run || this.phase !== 'announcing') return;
        if (spoken) this.enter('rewinding');
        else this.later(BOOK_AUTO_PLAY_ANNOUNCE_FALLBACK_MS, () => this.enter('rewinding'));
      });
  }

  private planRewinding(s: AutoPlaySnapshot): void {
    if (bookAutoPlayAtTarget(s.stack, s.step, this.returnTarget)) {
      this.enter('playing');
      return;
    }
    this.later(BOOK_AUTO_PLAY_REWIND_MS, () => {
      this.scheduledFor = '';
      if (this.cb.onStepBack()) return;
      this.enter(this.cb.onReturnToFork() ? 'playing' : 'ending');
    });
  }
}
