// A small UCI client for the project's engine, used at content-making time only.

import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';

export interface EngineAnswer {
  bestmove: string | null;
  /** Mate distance in moves for the side to move (negative: being mated), from the last info line. */
  mate: number | null;
  cp: number | null;
  pv: string[];
}

/** The search the prover and the analysis ask for: one best move for a position. */
export type SearchFn = (fen: string, depth: number) => Promise<EngineAnswer>;

export class UciEngine {
  private proc: ChildProcessWithoutNullStreams;
  private buffer = '';
  private waiters: { match: (line: string) => boolean; resolve: (lines: string[]) => void; lines: string[] }[] = [];

  constructor(binary: string) {
    this.proc = spawn(binary, [], { stdio: 'pipe' });
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk: string) => {
      this.buffer += chunk;
      let nl;
      while ((nl = this.buffer.indexOf('\n')) >= 0) {
        const line = this.buffer.slice(0, nl).trim();
        this.buffer = this.buffer.slice(nl + 1);
        const w = this.waiters[0];
        if (!w) continue;
        w.lines.push(line);
        if (w.match(line)) {
          this.waiters.shift();
          w.resolve(w.lines);
        }
      }
    });
  }

  private send(cmd: string): void {
    this.proc.stdin.write(`${cmd}\n`);
  }

  private until(match: (line: string) => boolean): Promise<string[]> {
    return new Promise((resolve) => this.waiters.push({ match, resolve, lines: [] }));
  }

  async start(): Promise<void> {
    const ok = this.until((l) => l === 'uciok');
    this.send('uci');
    await ok;
    const ready = this.until((l) => l === 'readyok');
    this.send('isready');
    await ready;
  }

  /** Clears the engine's tables, so that one search does not depend on the ones before it. */
  async newGame(): Promise<void> {
    const ready = this.until((l) => l === 'readyok');
    this.send('ucinewgame');
    this.send('isready');
    await ready;
  }

  async search(fen: string, depth: number): Promise<EngineAnswer> {
    const done = this.until((l) => l.startsWith('bestmove'));
    this.send(`position fen ${fen}`);
    this.send(`go depth ${depth}`);
    const lines = await done;
    const answer: EngineAnswer = { bestmove: null, mate: null, cp: null, pv: [] };
    for (const line of lines) {
      if (line.startsWith('info') && line.includes(' score ')) {
        const mate = /score mate (-?\d+)/u.exec(line);
        const cp = /score cp (-?\d+)/u.exec(line);
        answer.mate = mate ? Number(mate[1]) : null;
        answer.cp = cp ? Number(cp[1]) : null;
        const pv = / pv (.*)$/u.exec(line);
        answer.pv = pv ? pv[1].trim().split(/\s+/u) : [];
      } else if (line.startsWith('bestmove')) {
        const move = line.split(/\s+/u)[1];
        answer.bestmove = move && move !== '(none)' ? move : null;
      }
    }
    return answer;
  }

  stop(): void {
    this.send('quit');
    this.proc.stdin.end();
  }
}
