// The game against the engine as a plain state machine: the position and moves, the user's moves under
// the rules, the engine's moves, hints and the coach, all through one engine channel. Timers and the
// channel are injected, so the whole game runs in tests without an engine or a clock.

import { boardToFen } from '../../board/rules/fen';
import { applyValidatedMove } from '../../board/rules/game';
import { findKing, isCheckmated, isInCheck, isMoveLegalForPlay, legalMovesFor } from '../../board/rules/legality';
import {
  type Board,
  type BoardMove,
  type Coord,
  type GameMove,
  type GameState,
  type Side,
  cloneBoard,
  getSquare,
  initialBoard,
  otherSide,
} from '../../board/rules/model';
import { notationFromMove } from '../../board/rules/notation';
import { adjudicateRules, nonRepeatingMoves, positionCounts, wouldRepeatThirdTime } from '../../board/rules/adjudication';
import { validateCustomPosition, validateFenForEngine } from '../../board/rules/setup';
import { type UciInfo, moveToUci, parseUciInfoLine, parseUciMove } from '../../board/rules/uci';
import type { SearchHandlers, SearchTicket } from '../client/arbiter';
import type { EngineSearch } from '../client/searchCommand';
import {
  type MoveQuality,
  classifyCpLoss,
  coachBeforeFromInfo,
  cpLoss,
  evalRedCp,
  shouldAlertCoach,
} from '../quality/quality';
import { type HintLine, orderHintPvs, selectHintPvs } from './hints';
import {
  COACH_SEARCH_DEPTH,
  FULL_DEPTH,
  HINT_MAX_LOSS_CP,
  HINT_MAX_MOVETIME_MS,
  HINT_MULTIPV,
  engineGoArgs,
  isWindowsDesktopUa,
} from './levels';
import { type EngineSides, isEngineSide } from './sides';

export type EngineStatus = 'idle' | 'starting' | 'ready' | 'thinking' | 'error';
export type SearchKind = 'engine' | 'hint' | 'coach' | 'coachAfter';
export type DrawnReason = 'sixtyMove' | 'repetition';

export const ILLEGAL_POSITION = 'play.status.illegalPosition';
/** The engine answered with a move that cannot be played; the move is the snapshot's `rejectedEngineMove`. */
export const ILLEGAL_ENGINE_MOVE = 'play.status.engineIllegalMove';
export const NOTICE_MS = 2500;
export const BOTH_SIDES_WAIT_MS = 1000;
export const ENGINE_MOVE_MIN_SHOW_MS = 1500;

export interface CoachFeedback {
  quality: MoveQuality;
  cpLoss: number;
  bestMove: GameMove;
  playedMove: GameMove;
}

export interface EngineGameOptions {
  engineSides: EngineSides;
  searchDepth?: number;
  initialState?: GameState;
  initialSideToMove?: Side;
  coachEnabled?: boolean;
  hintMultiPv?: number | null;
  moveTimeMs?: number | null;
  engineMoveMultiPv?: number;
}

/** The part of an engine channel the game uses. */
export interface GameEngineChannel {
  start(): Promise<void>;
  ready(lines: readonly ('uci' | 'ucinewgame')[], onReady?: () => void): void;
  search(search: EngineSearch, handlers: SearchHandlers): SearchTicket;
  close(): Promise<void>;
}

export interface Timers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  now(): number;
}

export const realTimers: Timers = {
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  now: () => Date.now(),
};

export interface EngineGameSnapshot {
  state: GameState;
  sideToMove: Side;
  engineSides: EngineSides;
  selected: Coord | null;
  legalTargets: Coord[];
  lastMove: GameMove | null;
  engineStatus: EngineStatus;
  winner: Side | null;
  notice: string | null;
  drawnReason: DrawnReason | null;
  errorMessage: string | null;
  checkKingSquare: Coord | null;
  hintMoves: GameMove[];
  hintMove: GameMove | null;
  hintLoading: boolean;
  coachPause: boolean;
  coachFeedback: CoachFeedback | null;
  /** The start position as FEN (board and side). */
  startFen: string;
  /** The kind of search running, if any. */
  searching: SearchKind | null;
  /** The coach's best move (UCI) for the position, once its search has found one. */
  coachBest: string | null;
  /**
   * The game waits for the user after an engine answer it cannot go on from (a "CRITICAL ERROR", or a
   * move that cannot be played): nothing is asked again until undo or a new game.
   */
  engineHalted: boolean;
  /** The engine's move that could not be played, as it came (UCI text), while the game waits on it. */
  rejectedEngineMove: string | null;
}

interface BeforeRecord {
  evalRedBefore: number;
  bestUci: string;
  bestMove: GameMove;
  mover: Side;
}

interface Running {
  kind: SearchKind;
  ticket: SearchTicket;
  issuedAt: number;
}

interface QueuedRequest {
  kind: SearchKind;
  /** For "coachAfter": the moves of the position to judge. */
  moves?: GameMove[];
}

function copyState(s: GameState): GameState {
  return {
    board: cloneBoard(s.board),
    capturedRed: [...s.capturedRed],
    capturedBlack: [...s.capturedBlack],
    moves: [...s.moves],
    ...(s.sideToMove ? { sideToMove: s.sideToMove } : {}),
  };
}

/** Plays a validated move on a copy of the state. */
function withMove(s: GameState, move: GameMove, board: Board): GameState {
  const next: GameState = {
    board,
    capturedRed: [...s.capturedRed],
    capturedBlack: [...s.capturedBlack],
    moves: [...s.moves, move],
    sideToMove: otherSide(move.side),
  };
  if (move.captured) (move.captured.side === 'red' ? next.capturedRed : next.capturedBlack).push(move.captured);
  return next;
}

/** Stands in until the game is started: nothing is sent anywhere. */
const detachedChannel: GameEngineChannel = {
  start: () => Promise.reject(new Error('not started')),
  ready: () => undefined,
  search: () => {
    throw new Error('not started');
  },
  close: () => Promise.resolve(),
};

const sameSquare = (a: Coord | null, b: Coord | null) => !!a && !!b && a.col === b.col && a.row === b.row;

export class EngineGameController {
  private options: Required<Omit<EngineGameOptions, 'initialState'>> & { initialState?: GameState };
  private readonly initial: GameState;
  private readonly initialSide: Side;
  readonly startFen: string;
  private positionOk = false;

  private game: GameState;
  private side: Side;
  private selected: Coord | null = null;
  private status: EngineStatus = 'idle';
  private winner: Side | null = null;
  private drawnReason: DrawnReason | null = null;
  private notice: string | null = null;
  private errorMessage: string | null = null;
  private hintMoves: GameMove[] = [];
  private hintLoading = false;
  private coachPause = false;
  private coachFeedback: CoachFeedback | null = null;

  private running: Running | null = null;
  private stopPending = false;
  private queued: QueuedRequest | null = null;
  private lines = new Map<number, HintLine>();
  private criticalError = false;
  /** The engine's move that could not be played (the game waits), or null. */
  private rejectedMove: string | null = null;
  private coachInfo: UciInfo | null = null;
  private coachBest: string | null = null;
  private before: BeforeRecord | null = null;
  private judged: GameMove | null = null;
  /** Number of moves of the position the coach last searched (-1: none). */
  private coachSearchedAt = -1;

  private turnTimer: unknown = null;
  private showTimer: unknown = null;
  private noticeTimer: unknown = null;
  private started = false;
  private disposed = false;
  private generation = 0;

  private readonly listeners = new Set<() => void>();
  private snapshot: EngineGameSnapshot;

  private channel: GameEngineChannel = detachedChannel;

  constructor(
    options: EngineGameOptions,
    private readonly timers: Timers = realTimers,
    private readonly userAgent: string = typeof navigator !== 'undefined' ? navigator.userAgent : '',
  ) {
    this.options = {
      searchDepth: FULL_DEPTH,
      initialSideToMove: 'red',
      coachEnabled: false,
      hintMultiPv: null,
      moveTimeMs: null,
      engineMoveMultiPv: HINT_MULTIPV,
      ...options,
    };
    const init = options.initialState;
    this.initial = init
      ? { ...copyState(init), moves: [] }
      : { board: initialBoard(), capturedRed: [], capturedBlack: [], moves: [] };
    this.initialSide = options.initialSideToMove ?? init?.sideToMove ?? 'red';
    this.startFen = boardToFen(this.initial.board, this.initialSide);
    this.game = copyState(this.initial);
    this.side = this.initialSide;
    this.checkStartPosition();
    this.snapshot = this.makeSnapshot();
  }

  // ---- observation ----

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): EngineGameSnapshot => this.snapshot;

  private makeSnapshot(): EngineGameSnapshot {
    const over = this.isOver();
    const computerToMove = isEngineSide(this.options.engineSides, this.side);
    const lastMove = this.game.moves.length > 0 ? this.game.moves[this.game.moves.length - 1] : null;
    let legalTargets: Coord[] = [];
    if (this.selected && !over && !computerToMove) {
      const from = this.selected;
      legalTargets = legalMovesFor(this.game.board, this.side)
        .filter((m) => sameSquare(m.from, from))
        .map((m) => m.to);
    }
    const checkKingSquare = !over && isInCheck(this.game.board, this.side) ? findKing(this.game.board, this.side) : null;
    return {
      state: this.game,
      sideToMove: this.side,
      engineSides: this.options.engineSides,
      selected: this.selected,
      legalTargets,
      lastMove,
      engineStatus: this.status,
      winner: this.winner,
      notice: this.notice,
      drawnReason: this.drawnReason,
      errorMessage: this.errorMessage,
      checkKingSquare,
      hintMoves: this.hintMoves,
      hintMove: this.hintMoves[0] ?? null,
      hintLoading: this.hintLoading,
      coachPause: this.coachPause,
      coachFeedback: this.coachFeedback,
      startFen: this.startFen,
      searching: this.running?.kind ?? null,
      coachBest: this.coachBest,
      engineHalted: this.criticalError || this.rejectedMove !== null,
      rejectedEngineMove: this.rejectedMove,
    };
  }

  /** Publishes the state and lets the automatic rules (engine turn, coach) act on it. */
  private changed(): void {
    if (this.disposed) return;
    this.automatic();
    this.snapshot = this.makeSnapshot();
    for (const listener of [...this.listeners]) listener();
  }

  // ---- lifecycle ----

  /**
   * Connects the game to its engine channel and starts the engine, unless the start position cannot be
   * played by the engine. After `dispose` a game may be started again on a new channel (a view that is
   * mounted twice); the position is kept.
   */
  start(channel: GameEngineChannel): void {
    if (this.started) return;
    this.channel = channel;
    this.started = true;
    this.disposed = false;
    this.status = 'idle';
    if (!this.positionOk) return;
    this.status = 'starting';
    this.changed();
    const generation = ++this.generation;
    const current = () => generation === this.generation && !this.disposed;
    channel.start().then(
      () => {
        if (!current()) return;
        channel.ready(['uci', 'ucinewgame'], () => {
          if (!current() || this.status !== 'starting') return;
          this.status = 'ready';
          this.changed();
        });
      },
      (error: unknown) => {
        if (!current()) return;
        this.errorMessage = error instanceof Error ? error.message : String(error);
        this.status = 'error';
        this.changed();
      },
    );
  }

  /** A `pikafish:error` line. */
  onEngineError(message: string): void {
    if (this.disposed) return;
    this.errorMessage = message;
    this.status = 'error';
    this.forgetSearch();
    this.changed();
  }

  /** Stops the game's searches and timers and closes its channel (which stops the engine as its user). */
  dispose(): void {
    if (this.disposed) return;
    this.cancel();
    this.disposed = true;
    this.started = false;
    for (const t of [this.turnTimer, this.showTimer, this.noticeTimer]) if (t != null) this.timers.clearTimeout(t);
    this.turnTimer = this.showTimer = this.noticeTimer = null;
    const channel = this.channel;
    this.channel = detachedChannel;
    void channel.close().catch(() => undefined);
  }

  /** Changes that keep the game going: the computer's sides, the coach, hint lines, move time. */
  setOptions(next: Partial<Omit<EngineGameOptions, 'initialState' | 'initialSideToMove'>>): void {
    const before = this.options;
    const given = Object.fromEntries(Object.entries(next).filter(([, v]) => v !== undefined));
    this.options = { ...before, ...given };
    if (next.engineSides && this.running?.kind === 'engine' && !isEngineSide(next.engineSides, this.side)) {
      this.cancel();
      if (this.status === 'thinking') this.status = 'ready';
    }
    if (next.engineSides && this.turnTimer != null && !isEngineSide(next.engineSides, this.side)) this.clearTurnTimer();
    if (next.coachEnabled === false && before.coachEnabled) {
      if (this.running?.kind === 'coach' || this.running?.kind === 'coachAfter') this.cancel();
      this.coachPause = false;
      this.coachFeedback = null;
      this.clearCoachRecords();
    }
    this.changed();
  }

  // ---- helpers ----

  private isOver(): boolean {
    return this.winner !== null || this.drawnReason !== null;
  }

  private computerToMove(): boolean {
    return isEngineSide(this.options.engineSides, this.side);
  }

  private checkStartPosition(): void {
    const fenOk = validateFenForEngine(this.startFen).ok;
    this.positionOk = fenOk && validateCustomPosition(this.game.board, this.side).ok;
    if (!this.positionOk) {
      this.errorMessage = ILLEGAL_POSITION;
      return;
    }
    // A start position whose side to move is already mated is over before it begins.
    if (this.game.moves.length === 0 && isCheckmated(this.game.board, this.side)) this.winner = otherSide(this.side);
  }

  private currentPositionOk(): boolean {
    return validateFenForEngine(this.startFen).ok && validateCustomPosition(this.game.board, this.side).ok;
  }

  private setNotice(key: string): void {
    this.notice = key;
    if (this.noticeTimer != null) this.timers.clearTimeout(this.noticeTimer);
    this.noticeTimer = this.timers.setTimeout(() => {
      this.noticeTimer = null;
      this.notice = null;
      this.changed();
    }, NOTICE_MS);
  }

  private clearCoachRecords(): void {
    this.coachInfo = null;
    this.coachBest = null;
    this.before = null;
    this.judged = null;
    this.coachSearchedAt = -1;
  }

  private clearTurnTimer(): void {
    if (this.turnTimer != null) this.timers.clearTimeout(this.turnTimer);
    this.turnTimer = null;
  }

  private clearShowTimer(): void {
    if (this.showTimer != null) this.timers.clearTimeout(this.showTimer);
    this.showTimer = null;
  }

  /** Ends the running search on our side; its bestmove, when it comes, is ignored. */
  private forgetSearch(): void {
    this.running = null;
    this.stopPending = false;
    this.queued = null;
    this.hintLoading = false;
    this.clearShowTimer();
  }

  /** Stops whatever runs or waits; used whenever a search has become pointless. */
  private cancel(): void {
    this.clearTurnTimer();
    const running = this.running;
    this.forgetSearch();
    running?.ticket.stop();
  }

  private searchMoves(): BoardMove[] {
    return this.game.moves.map((m) => ({ from: m.from, to: m.to }));
  }

  private issue(kind: SearchKind, judgedMoves?: GameMove[]): void {
    const moves = judgedMoves ? judgedMoves.map((m) => ({ from: m.from, to: m.to })) : this.searchMoves();
    const sideNow = judgedMoves
      ? judgedMoves.length > 0
        ? otherSide(judgedMoves[judgedMoves.length - 1].side)
        : this.initialSide
      : this.side;
    const boardNow = judgedMoves ? this.boardAfter(judgedMoves) : this.game.board;
    const counts = positionCounts(this.initial.board, this.initialSide, moves);
    const searchmoves = nonRepeatingMoves(counts, boardNow, sideNow);
    let search: EngineSearch;
    const base = { board: this.initial.board, side: this.initialSide, moves, searchmoves };
    if (kind === 'engine') {
      const go = engineGoArgs(this.options.searchDepth, isWindowsDesktopUa(this.userAgent), this.options.moveTimeMs);
      search = { ...base, multiPv: this.options.engineMoveMultiPv, depth: go.depth, movetimeMs: go.movetimeMs };
    } else if (kind === 'hint') {
      search = { ...base, multiPv: this.options.hintMultiPv ?? HINT_MULTIPV, depth: FULL_DEPTH, movetimeMs: HINT_MAX_MOVETIME_MS };
    } else {
      search = { ...base, multiPv: 1, depth: COACH_SEARCH_DEPTH };
    }
    this.lines = new Map();
    if (kind === 'coach' || kind === 'coachAfter') this.coachInfo = null;
    if (kind === 'coach') {
      this.coachSearchedAt = this.game.moves.length;
      this.coachBest = null;
    }
    if (kind === 'hint') {
      this.hintMoves = [];
      this.hintLoading = true;
    }
    if (kind === 'engine') this.status = 'thinking';
    let ticket: SearchTicket | null = null;
    const handlers: SearchHandlers = {
      onLine: (line) => {
        if (ticket && this.running?.ticket === ticket) this.onSearchLine(kind, line);
      },
      onBestmove: (line) => {
        if (ticket && this.running?.ticket === ticket) this.onBestmove(line);
      },
    };
    try {
      ticket = this.channel.search(search, handlers);
    } catch {
      this.forgetSearch();
      if (kind === 'engine') this.status = 'ready';
      this.errorMessage = ILLEGAL_POSITION;
      return;
    }
    this.running = { kind, ticket, issuedAt: this.timers.now() };
  }

  private boardAfter(moves: GameMove[]): Board {
    const board = cloneBoard(this.initial.board);
    for (const m of moves) {
      const piece = getSquare(board, m.from.col, m.from.row);
      board[m.to.row][m.to.col] = piece;
      board[m.from.row][m.from.col] = null;
    }
    return board;
  }

  /** Runs a request now, or after the running search has been stopped. */
  private request(req: QueuedRequest): void {
    if (this.running) {
      this.queued = req;
      if (!this.stopPending) {
        this.stopPending = true;
        this.running.ticket.stop();
      }
      return;
    }
    this.run(req);
  }

  private run(req: QueuedRequest): void {
    if (req.kind === 'coachAfter') {
      this.issue('coachAfter', req.moves ?? this.game.moves);
      return;
    }
    // Engine, hint and coach searches need a game in progress and a position the engine accepts.
    if (this.isOver()) return;
    if (!this.currentPositionOk()) {
      if (req.kind !== 'coach') this.errorMessage = ILLEGAL_POSITION;
      return;
    }
    if (req.kind === 'engine' && !this.computerToMove()) return;
    this.issue(req.kind);
  }

  private askEngineMove(): void {
    if (this.running?.kind === 'engine') return;
    if (this.running?.kind === 'coachAfter' && !this.stopPending) return;
    this.request({ kind: 'engine' });
  }

  /** The automatic rules: the computer's turn and the coach's own check of the position. */
  private automatic(): void {
    // After a "CRITICAL ERROR" or an engine move that could not be played the game waits: nothing is
    // asked again (the same position would bring the same answer) until undo or a new game.
    if (this.status !== 'ready' || this.isOver() || this.coachPause || this.criticalError || this.rejectedMove !== null) return;
    if (this.computerToMove()) {
      if (this.hintMoves.length > 0) this.hintMoves = [];
      if (this.running?.kind === 'engine' || this.turnTimer != null || this.queued?.kind === 'engine') return;
      if (this.running?.kind === 'coachAfter' && !this.stopPending) return;
      const both = this.options.engineSides.red && this.options.engineSides.black;
      if (both) {
        this.turnTimer = this.timers.setTimeout(() => {
          this.turnTimer = null;
          if (this.status === 'ready' && !this.isOver() && !this.coachPause && this.computerToMove()) {
            this.askEngineMove();
            this.changed();
          }
        }, BOTH_SIDES_WAIT_MS);
      } else {
        this.askEngineMove();
      }
      return;
    }
    if (
      this.options.coachEnabled &&
      !this.running &&
      !this.queued &&
      this.coachSearchedAt !== this.game.moves.length &&
      this.currentPositionOk()
    ) {
      this.issue('coach');
    }
  }

  // ---- engine output ----

  private onSearchLine(kind: SearchKind, line: string): void {
    if (line.includes('CRITICAL ERROR')) {
      this.criticalError = true;
      this.forgetSearch();
      this.status = 'ready';
      this.errorMessage = ILLEGAL_POSITION;
      this.changed();
      return;
    }
    if (!line.startsWith('info ')) return;
    const info = parseUciInfoLine(line);
    if (!info) return;
    if (kind === 'engine' || kind === 'hint') {
      const first = info.pv?.trim().split(/\s+/)[0];
      if (!first) return;
      const m = /\bmultipv\s+(\d+)/.exec(line);
      const n = m ? Number(m[1]) : 1;
      this.lines.set(n, { uci: first, scoreCp: info.scoreCp, mate: info.mate });
      return;
    }
    if (info.scoreCp !== null || info.mate !== null) this.coachInfo = info;
    if (kind === 'coach') {
      const first = info.pv?.trim().split(/\s+/)[0];
      if (first) this.coachBest = first;
    }
  }

  private onBestmove(line: string | null): void {
    const running = this.running;
    if (!running) return;
    if (this.stopPending || line === null) {
      const queued = this.queued;
      this.forgetSearch();
      if (queued) this.run(queued);
      else if (this.status === 'thinking') this.status = 'ready';
      this.changed();
      return;
    }
    const word = line.trim().split(/\s+/)[1];
    const move = word && word !== '(none)' ? word : null;
    switch (running.kind) {
      case 'hint':
        if (move || this.lines.size > 0) this.finishHint(move);
        this.forgetSearch();
        break;
      case 'coach':
        this.forgetSearch();
        if (move) this.coachBest = move;
        break;
      case 'coachAfter':
        this.forgetSearch();
        if (move) this.judgeUserMove();
        else this.coachPause = false;
        break;
      case 'engine':
        this.finishEngineSearch(running, move);
        break;
    }
    this.changed();
  }

  private finishHint(bestmove: string | null): void {
    const ordered = orderHintPvs(this.lines, bestmove);
    const kept = selectHintPvs(ordered, this.options.hintMultiPv == null ? HINT_MAX_LOSS_CP : null);
    const moves: GameMove[] = [];
    for (const line of kept) {
      const gm = this.legalGameMove(line.uci);
      if (gm) moves.push(gm);
    }
    this.hintMoves = moves;
    if (this.options.coachEnabled && kept.length > 0) {
      const first = kept[0];
      this.coachBest = first.uci;
      this.coachInfo = { depth: FULL_DEPTH, scoreCp: first.scoreCp, mate: first.mate, pv: first.uci };
    }
  }

  /** A UCI move as a game move when it is legal for the side to move. */
  private legalGameMove(uci: string): GameMove | null {
    const parsed = parseUciMove(uci);
    if (!parsed) return null;
    const piece = getSquare(this.game.board, parsed.from.col, parsed.from.row);
    if (!piece || piece.side !== this.side) return null;
    if (!isMoveLegalForPlay(this.game.board, parsed.from, parsed.to, this.side).ok) return null;
    const captured = getSquare(this.game.board, parsed.to.col, parsed.to.row);
    const move: GameMove = {
      side: this.side,
      notation: notationFromMove(this.game.board, parsed.from, parsed.to, piece),
      piece,
      from: parsed.from,
      to: parsed.to,
    };
    if (captured) move.captured = captured;
    return move;
  }

  private finishEngineSearch(running: Running, bestmove: string | null): void {
    const ordered = [...this.lines.entries()].sort((a, b) => a[0] - b[0]);
    const move = ordered[0]?.[1].uci ?? bestmove;
    if (!move) {
      this.forgetSearch();
      if (this.criticalError) {
        this.status = 'ready';
        this.errorMessage = ILLEGAL_POSITION;
      } else {
        this.status = 'ready';
        this.winner = otherSide(this.side);
      }
      return;
    }
    const userInvolved = !(this.options.engineSides.red && this.options.engineSides.black);
    const wait = userInvolved ? running.issuedAt + ENGINE_MOVE_MIN_SHOW_MS - this.timers.now() : 0;
    if (wait <= 0) {
      this.playEngineMove(move);
      return;
    }
    this.clearShowTimer();
    this.showTimer = this.timers.setTimeout(() => {
      this.showTimer = null;
      if (this.running !== running) return;
      this.playEngineMove(move);
      this.changed();
    }, wait);
  }

  private playEngineMove(uci: string): void {
    try {
      const parsed = parseUciMove(uci);
      const piece = parsed ? getSquare(this.game.board, parsed.from.col, parsed.from.row) : null;
      if (!parsed || !piece || piece.side !== this.side) {
        this.rejectEngineMove(uci);
        return;
      }
      const board = cloneBoard(this.game.board);
      const captured = getSquare(board, parsed.to.col, parsed.to.row);
      const notation = notationFromMove(board, parsed.from, parsed.to, piece);
      if (!applyValidatedMove(board, parsed.from, parsed.to, this.side).ok) {
        this.rejectEngineMove(uci);
        return;
      }
      const move: GameMove = { side: this.side, notation, piece, from: parsed.from, to: parsed.to };
      if (captured) move.captured = captured;
      this.forgetSearch();
      this.game = withMove(this.game, move, board);
      this.side = otherSide(move.side);
      this.selected = null;
      if (isCheckmated(board, this.side)) this.winner = move.side;
      else {
        const verdict = adjudicateRules(this.initial.board, this.initialSide, this.searchMoves());
        if (verdict?.kind === 'draw') this.drawnReason = verdict.reason;
      }
      this.status = 'ready';
      this.before = null;
      this.judged = null;
    } catch {
      this.rejectEngineMove(uci);
    }
  }

  /** An engine move that cannot be played ends its search; the game says so and waits for the user. */
  private rejectEngineMove(uci: string): void {
    this.forgetSearch();
    this.status = 'ready';
    this.errorMessage = ILLEGAL_ENGINE_MOVE;
    this.rejectedMove = uci;
  }

  private judgeUserMove(): void {
    const before = this.before;
    const played = this.judged;
    const info = this.coachInfo;
    if (before && played && info) {
      const after = evalRedCp(info, this.side);
      if (after !== null) {
        const loss = cpLoss(before.evalRedBefore, after, before.mover);
        const quality = classifyCpLoss(loss);
        if (shouldAlertCoach(quality)) {
          this.coachFeedback = { quality, cpLoss: loss, bestMove: before.bestMove, playedMove: played };
          return;
        }
      }
    }
    this.coachPause = false;
  }

  // ---- user actions ----

  onSquarePress = (square: Coord): void => {
    if (this.disposed || this.isOver() || this.coachPause || this.computerToMove() || this.status === 'thinking') return;
    const selected = this.selected;
    if (selected) {
      if (sameSquare(selected, square)) {
        this.selected = null;
        this.changed();
        return;
      }
      if (isMoveLegalForPlay(this.game.board, selected, square, this.side).ok) {
        this.playUserMove(selected, square);
        return;
      }
    }
    const piece = getSquare(this.game.board, square.col, square.row);
    this.selected = piece && piece.side === this.side ? square : null;
    this.changed();
  };

  private playUserMove(from: Coord, to: Coord): void {
    const mover = this.side;
    const board = cloneBoard(this.game.board);
    const piece = getSquare(board, from.col, from.row)!;
    const captured = getSquare(board, to.col, to.row);
    const notation = notationFromMove(board, from, to, piece);
    applyValidatedMove(board, from, to, mover);
    const mates = isCheckmated(board, otherSide(mover));
    const moves = this.searchMoves();
    if (!mates) {
      const counts = positionCounts(this.initial.board, this.initialSide, moves);
      if (wouldRepeatThirdTime(counts, this.game.board, from, to, mover) && nonRepeatingMoves(counts, this.game.board, mover)) {
        this.setNotice('play.status.noRepetition');
        this.changed();
        return;
      }
    }
    const verdict = adjudicateRules(this.initial.board, this.initialSide, [...moves, { from, to }]);
    if (!mates && verdict?.kind === 'perpetualLoss' && verdict.loser === mover) {
      this.setNotice('play.status.noPerpetualCheck');
      this.changed();
      return;
    }
    if (this.options.coachEnabled) this.before = this.beforeRecord(mover);
    const move: GameMove = { side: mover, notation, piece, from, to };
    if (captured) move.captured = captured;
    this.hintMoves = [];
    this.notice = null;
    this.game = withMove(this.game, move, board);
    this.side = otherSide(mover);
    this.selected = null;
    if (mates) {
      this.winner = mover;
      this.cancel();
      this.changed();
      return;
    }
    if (verdict?.kind === 'draw') {
      this.drawnReason = verdict.reason;
      this.cancel();
      this.changed();
      return;
    }
    const uci = moveToUci(from, to);
    if (this.options.coachEnabled && this.before && uci !== this.before.bestUci) {
      this.judged = move;
      this.coachPause = true;
      this.coachFeedback = null;
      this.request({ kind: 'coachAfter', moves: [...this.game.moves] });
    } else {
      this.before = null;
      if (this.running) {
        if (this.computerToMove()) this.request({ kind: 'engine' });
        else this.cancel();
      }
    }
    this.changed();
  }

  private beforeRecord(mover: Side): BeforeRecord | null {
    if (this.coachInfo) {
      const rec = coachBeforeFromInfo(this.coachInfo, mover, { bestmoveUci: this.coachBest });
      const best = rec ? this.legalGameMove(rec.bestUci) : null;
      if (rec && best) return { ...rec, bestMove: best, mover };
    }
    return this.before && this.before.mover === mover ? this.before : null;
  }

  requestHint = (): void => {
    if (this.disposed || this.isOver() || this.computerToMove()) return;
    if (this.status !== 'ready' && this.status !== 'thinking') return;
    if (this.running?.kind === 'engine') return;
    if (this.running) {
      this.hintLoading = true;
      this.request({ kind: 'hint' });
    } else {
      this.run({ kind: 'hint' });
    }
    this.changed();
  };

  clearHint = (): void => {
    this.hintMoves = [];
    if (this.running?.kind === 'hint' || this.queued?.kind === 'hint') this.cancel();
    this.changed();
  };

  private rebuild(moves: GameMove[]): void {
    let state = copyState(this.initial);
    for (const m of moves) {
      const board = cloneBoard(state.board);
      board[m.to.row][m.to.col] = m.piece;
      board[m.from.row][m.from.col] = null;
      state = withMove(state, m, board);
    }
    this.game = state;
    this.side = moves.length > 0 ? otherSide(moves[moves.length - 1].side) : this.initialSide;
  }

  private clearForRestart(): void {
    this.hintMoves = [];
    this.selected = null;
    this.winner = null;
    this.drawnReason = null;
    this.notice = null;
    this.coachPause = false;
    this.coachFeedback = null;
    this.clearCoachRecords();
    this.cancel();
    // the message of the answer the game waited on goes with it
    if (this.errorMessage === (this.criticalError ? ILLEGAL_POSITION : ILLEGAL_ENGINE_MOVE)) this.errorMessage = null;
    this.criticalError = false;
    this.rejectedMove = null;
  }

  undo = (): void => {
    if (this.disposed || this.status === 'thinking') return;
    const moves = this.game.moves;
    if (moves.length === 0) return;
    const sides = this.options.engineSides;
    const last = moves[moves.length - 1];
    const prev = moves[moves.length - 2];
    const back = isEngineSide(sides, last.side) && prev && !isEngineSide(sides, prev.side) ? 2 : 1;
    this.clearForRestart();
    this.rebuild(moves.slice(0, moves.length - back));
    this.changed();
  };

  newGame = (): void => {
    if (this.disposed) return;
    this.clearForRestart();
    this.game = copyState(this.initial);
    this.side = this.initialSide;
    this.errorMessage = null;
    this.checkStartPosition();
    if (this.status !== 'error' && this.status !== 'idle') {
      this.channel.ready(['ucinewgame']);
      this.status = 'ready';
    }
    this.changed();
  };

  continueCoach = (): void => {
    this.coachFeedback = null;
    this.coachPause = false;
    this.before = null;
    this.judged = null;
    this.changed();
  };

  revealCoachBetter = (): void => {
    const feedback = this.coachFeedback;
    if (!feedback) return;
    if (this.running?.kind === 'coachAfter') this.cancel();
    const moves = this.game.moves;
    this.rebuild(moves.slice(0, moves.length - 1));
    this.selected = null;
    this.winner = null;
    this.drawnReason = null;
    this.hintMoves = [feedback.bestMove];
    this.coachFeedback = null;
    this.coachPause = false;
    this.judged = null;
    // The scored info is now the check after the taken-back move, from the opponent's side: the retry
    // is judged against the before-record that stays.
    this.coachInfo = null;
    this.changed();
  };
}
