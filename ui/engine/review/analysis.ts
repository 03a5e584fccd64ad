// The review's analysis: every position of the game in turn, one depth-12 search each through the
// screen's engine channel, each answer matched to its own search. Every search runs on one thread from a
// cleared hash, so a position gets the same verdict whatever was searched before it, in this run or
// another. A mated side to move is scored without a search. Results of positions already analysed in
// this screen (shared by the branches of a tree) are taken from the cache.

import { isCheckmated } from '../../board/rules/legality';
import { type UciInfo, parseUciInfoLine } from '../../board/rules/uci';
import type { EngineChannel, SearchTicket } from '../client';

/** The screen's engine, started and readied once; every analysis of the screen searches on it. */
export interface ReviewEngine {
  channel: Pick<EngineChannel, 'search'>;
  /** Resolves once the engine runs and has been readied; rejects with the start's error. */
  started: Promise<void>;
}

/** Starts the engine on a screen's channel: "uci" and "ucinewgame" follow the start, once. */
export function startReviewEngine(channel: EngineChannel): ReviewEngine {
  const started = channel.start().then(() => channel.ready(['uci', 'ucinewgame']));
  started.catch(() => undefined);
  return { channel, started };
}
import { MATE_CP, evalRedCp } from '../quality/quality';
import { REVIEW_DEPTH, type ReviewGame, sideAt } from './reviewModel';

export type ReviewStatus = 'starting' | 'analyzing' | 'done' | 'error';

export interface ReviewSnapshot {
  status: ReviewStatus;
  errorMessage: string | null;
  /** Red-view evaluation per position, null until known (or when the engine gave no score). */
  evalsRed: (number | null)[];
  /** The engine line per position. */
  pvs: (string | null)[];
  analyzedCount: number;
  totalPositions: number;
}

export interface PositionResult {
  evalRed: number | null;
  pv: string | null;
}

export const ENGINE_ERROR = 'gameReview.engineError';

/** Cache key of position i: the start FEN and the moves before it. */
export function positionKey(game: ReviewGame, i: number): string {
  return `${game.startFen}|${game.steps
    .slice(0, i)
    .map((s) => s.uci)
    .join(' ')}`;
}

export class ReviewAnalysis {
  private snapshot: ReviewSnapshot;
  private listeners = new Set<() => void>();
  private channel: ReviewEngine['channel'] | null = null;
  private ticket: SearchTicket | null = null;
  private disposed = false;

  constructor(
    readonly game: ReviewGame,
    private readonly cache: Map<string, PositionResult> = new Map(),
  ) {
    const total = game.steps.length + 1;
    this.snapshot = {
      status: 'starting',
      errorMessage: null,
      evalsRed: new Array(total).fill(null),
      pvs: new Array(total).fill(null),
      analyzedCount: 0,
      totalPositions: total,
    };
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): ReviewSnapshot => this.snapshot;

  /** Analyses every position once the engine has started. */
  start(engine: ReviewEngine): void {
    this.channel = engine.channel;
    engine.started.then(
      () => {
        if (this.disposed || this.snapshot.status === 'error') return;
        this.update({ status: 'analyzing' });
        this.analyze(0);
      },
      (error: unknown) => this.fail(error instanceof Error ? error.message : String(error)),
    );
  }

  /** An engine error line: the analysis ends with it; what was evaluated stays. */
  onEngineError = (message: string): void => this.fail(message);

  /** Stops this analysis's search; the engine stays with the screen. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.ticket?.stop();
    this.ticket = null;
    this.listeners.clear();
  }

  private fail(message: string): void {
    if (this.disposed || this.snapshot.status === 'done') return;
    this.ticket?.stop();
    this.ticket = null;
    this.update({ status: 'error', errorMessage: message || ENGINE_ERROR });
  }

  private analyze(from: number): void {
    const { game } = this;
    for (let i = from; i < this.snapshot.totalPositions; i++) {
      if (this.disposed || this.snapshot.status === 'error') return;
      const cached = this.cache.get(positionKey(game, i));
      if (cached) {
        this.record(i, cached);
        continue;
      }
      const side = sideAt(game.startSide, i);
      if (isCheckmated(game.boards[i], side)) {
        this.record(i, { evalRed: side === 'red' ? -MATE_CP : MATE_CP, pv: null });
        continue;
      }
      this.search(i);
      return;
    }
    this.update({ status: 'done' });
  }

  private search(i: number): void {
    const { game } = this;
    const side = sideAt(game.startSide, i);
    let scored: UciInfo | null = null;
    let critical = false;
    const moves = game.steps.slice(0, i).map((s) => ({ from: s.move.from, to: s.move.to }));
    try {
      this.ticket = this.channel!.search(
        { board: game.startBoard, side: game.startSide, moves, multiPv: 1, depth: REVIEW_DEPTH, threads: 1, freshHash: true },
        {
          onLine: (line) => {
            if (line.includes('CRITICAL ERROR')) critical = true;
            const info = parseUciInfoLine(line);
            if (info && (info.scoreCp !== null || info.mate !== null)) scored = info;
          },
          onBestmove: (line) => {
            this.ticket = null;
            if (this.disposed) return;
            if (line === null || critical) return this.fail(ENGINE_ERROR);
            const info = scored as UciInfo | null;
            const result = { evalRed: info ? evalRedCp(info, side) : null, pv: info?.pv ?? null };
            this.cache.set(positionKey(game, i), result);
            this.record(i, result);
            this.analyze(i + 1);
          },
        },
      );
    } catch (error) {
      this.fail(error instanceof Error ? error.message : String(error));
    }
  }

  private record(i: number, result: PositionResult): void {
    const evalsRed = [...this.snapshot.evalsRed];
    const pvs = [...this.snapshot.pvs];
    evalsRed[i] = result.evalRed;
    pvs[i] = result.pv;
    this.update({ evalsRed, pvs, analyzedCount: evalsRed.filter((e) => e !== null).length });
  }

  private update(patch: Partial<ReviewSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
