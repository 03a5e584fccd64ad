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

  /** Starts the engine; `options` are UCI options set before it is used (EvalFile, Hash…). */
  async start(options: Record<string, string | number> = {}): Promise<void> {
    const ok = this.until((l) => l === 'uciok');
    this.send('uci');
    await ok;
    for (const [name, value] of Object.entries(options)) this.send(`setoption name ${name} value ${value}`);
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

  /**
   * The best `lines` moves of a position, each with its score for the side to move (mate as ±(100000 −
   * distance)), and the depth from which the first line's move stayed the engine's choice.
   */
  async searchLines(fen: string, depth: number, lines: number): Promise<{ lines: { score: number; pv: string[] }[]; settledAt: number }> {
    const set = this.until((l) => l === 'readyok');
    this.send(`setoption name MultiPV value ${lines}`);
    this.send('isready');
    await set;
    const done = this.until((l) => l.startsWith('bestmove'));
    this.send(`position fen ${fen}`);
    this.send(`go depth ${depth}`);
    const out = await done;
    const best = new Map<number, { score: number; pv: string[] }>();
    const firstByDepth: { depth: number; move: string }[] = [];
    for (const line of out) {
      if (!line.startsWith('info') || !line.includes(' pv ')) continue;
      const d = Number(/ depth (\d+)/u.exec(line)?.[1]);
      const k = Number(/ multipv (\d+)/u.exec(line)?.[1] ?? 1);
      const mate = /score mate (-?\d+)/u.exec(line);
      const cp = /score cp (-?\d+)/u.exec(line);
      const score = mate ? Math.sign(Number(mate[1])) * (100000 - Math.abs(Number(mate[1]))) : Number(cp?.[1] ?? 0);
      const pv = / pv (.*)$/u.exec(line)![1].trim().split(/\s+/u);
      best.set(k, { score, pv });
      if (k === 1) firstByDepth.push({ depth: d, move: pv[0] });
    }
    const set1 = this.until((l) => l === 'readyok');
    this.send('setoption name MultiPV value 1');
    this.send('isready');
    await set1;
    const final = best.get(1)?.pv[0];
    let settledAt = depth;
    for (let i = firstByDepth.length - 1; i >= 0 && firstByDepth[i].move === final; i--) settledAt = firstByDepth[i].depth;
    return { lines: [...best.keys()].sort((a, b) => a - b).map((k) => best.get(k)!), settledAt };
  }

  stop(): void {
    this.send('quit');
    this.proc.stdin.end();
  }
}
