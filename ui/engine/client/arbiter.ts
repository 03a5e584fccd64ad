// One engine serves the whole interface. The arbiter runs one job at a time on it (a search, or a
// readiness check) and routes the engine's lines only to the screen whose job is running; lines that
// arrive when no job runs (a late "bestmove" of an abandoned search) are dropped. Screens reach it
// through channels (see `openEngineChannel`).

import { type EngineSearch, searchCommandLines } from './searchCommand';

export interface EngineIo {
  sendCommand(line: string): void;
}

/** What a screen hears from its channel. */
export interface ChannelHandlers {
  /** A `pikafish:error` line (these go to every open channel). */
  onError?(message: string): void;
}

export interface SearchHandlers {
  /** Every line the engine prints while this search runs, except its "bestmove". */
  onLine?(line: string): void;
  /** Called once: with the "bestmove" line, or null when the search was dropped before it was sent. */
  onBestmove(line: string | null): void;
}

export interface SearchTicket {
  /** Ends the search: a running one gets "stop" (its "bestmove" still comes), a waiting one is dropped. */
  stop(): void;
  readonly id: number;
}

interface Owner {
  closed: boolean;
  handlers: ChannelHandlers;
}

type Job =
  | { kind: 'search'; id: number; owner: Owner; lines: string[]; handlers: SearchHandlers; stopSent: boolean }
  | { kind: 'ready'; id: number; owner: Owner; lines: string[]; onReady?: () => void; onLine?: (line: string) => void }
  | { kind: 'send'; id: number; owner: Owner | null; lines: string[] };

export class EngineArbiter {
  private running: Job | null = null;
  private queue: Job[] = [];
  private active = false;
  private nextId = 1;
  private readonly owners = new Set<Owner>();
  /** Lines dropped because no job was running (for tests and diagnostics). */
  dropped = 0;

  constructor(private readonly io: EngineIo) {}

  /** The engine has (re)started: forget whatever the previous process was doing and begin serving. */
  activate(): void {
    const stale = this.running;
    this.running = null;
    this.active = true;
    if (stale) this.settle(stale, null);
    this.pump();
  }

  /** The engine has stopped: every job still waiting is dropped. */
  deactivate(): void {
    this.active = false;
    const jobs = [...(this.running ? [this.running] : []), ...this.queue];
    this.running = null;
    this.queue = [];
    for (const job of jobs) this.settle(job, null);
  }

  get isActive(): boolean {
    return this.active;
  }

  /** Kind of the running job, for tests. */
  get runningKind(): Job['kind'] | null {
    return this.running?.kind ?? null;
  }

  get waiting(): number {
    return this.queue.length;
  }

  register(handlers: ChannelHandlers): Owner {
    const owner: Owner = { closed: false, handlers };
    this.owners.add(owner);
    return owner;
  }

  unregister(owner: Owner): void {
    owner.closed = true;
    this.owners.delete(owner);
    this.queue = this.queue.filter((job) => job.owner !== owner);
    const job = this.running;
    if (job?.kind === 'search' && job.owner === owner) this.stopRunning(job);
  }

  search(owner: Owner, search: EngineSearch, handlers: SearchHandlers): SearchTicket {
    const lines = searchCommandLines(search);
    const job: Job = { kind: 'search', id: this.nextId++, owner, lines, handlers, stopSent: false };
    this.enqueue(job);
    return { id: job.id, stop: () => this.stopJob(job) };
  }

  /** Sends the lines, then "isready"; `onReady` runs on its "readyok". */
  ready(owner: Owner, lines: readonly string[], onReady?: () => void, onLine?: (line: string) => void): void {
    this.enqueue({ kind: 'ready', id: this.nextId++, owner, lines: [...lines, 'isready'], onReady, onLine });
  }

  /** Sends option lines as soon as no search runs. */
  send(owner: Owner | null, lines: readonly string[]): void {
    this.enqueue({ kind: 'send', id: this.nextId++, owner, lines: [...lines] });
  }

  /** Feeds one output line of the engine. */
  onOutput(line: string): void {
    const job = this.running;
    if (!job) {
      this.dropped += 1;
      return;
    }
    if (job.kind === 'search') {
      if (line.startsWith('bestmove')) this.finish(job, line);
      else if (!job.owner.closed) job.handlers.onLine?.(line);
    } else if (job.kind === 'ready') {
      if (line === 'readyok') this.finish(job, line);
      else if (!job.owner.closed) job.onLine?.(line);
    }
  }

  onError(message: string): void {
    for (const owner of [...this.owners]) owner.handlers.onError?.(message);
  }

  private enqueue(job: Job): void {
    this.queue.push(job);
    this.pump();
  }

  private stopJob(job: Job): void {
    if (this.running === job) {
      this.stopRunning(job);
      return;
    }
    const index = this.queue.indexOf(job);
    if (index >= 0) {
      this.queue.splice(index, 1);
      this.settle(job, null);
    }
  }

  private stopRunning(job: Job): void {
    if (job.kind !== 'search' || job.stopSent) return;
    job.stopSent = true;
    this.write('stop');
  }

  private finish(job: Job, line: string): void {
    this.running = null;
    this.settle(job, line);
    this.pump();
  }

  private settle(job: Job, line: string | null): void {
    if (job.owner?.closed) return;
    try {
      if (job.kind === 'search') job.handlers.onBestmove(line);
      else if (job.kind === 'ready' && line !== null) job.onReady?.();
    } catch (error) {
      console.error('engine job handler failed', error);
    }
  }

  private pump(): void {
    while (this.active && !this.running && this.queue.length > 0) {
      const job = this.queue.shift()!;
      // Marked running before its lines go out, so an answer delivered at once is still routed.
      if (job.kind !== 'send') this.running = job;
      for (const line of job.lines) this.write(line);
    }
  }

  private write(line: string): void {
    try {
      this.io.sendCommand(line);
    } catch (error) {
      console.warn('engine command not sent', error);
    }
  }
}
