// @vitest-environment node
// Move generation against engines and counts that were not written here: the published perft counts of the
// start position, and the legal-move lists of Debian's fairy-stockfish for positions reached by random play.

import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { boardFromFen, sideFromFen } from './fen';
import { isInCheck, legalMovesFor } from './legality';
import { initialBoard } from './model';
import { moveToUci } from './uci';
import { perft, randomPlayPositions } from './testBoards';

const ENGINE = '/usr/games/fairy-stockfish';
const engineMissing = !existsSync(ENGINE);

describe('perft of the start position', () => {
  it.each([
    [1, 44],
    [2, 1920],
    [3, 79666],
  ])('depth %i gives %i nodes', (depth, nodes) => {
    expect(perft(initialBoard(), 'red', depth)).toBe(nodes);
  });

  // About 6 s on one core; the bench prints its time.
  it('depth 4 gives 3,290,240 nodes', { timeout: 180_000 }, () => {
    expect(perft(initialBoard(), 'red', 4)).toBe(3290240);
  });
});

/** A line-oriented conversation with the engine. */
class Engine {
  private readonly proc: ChildProcessWithoutNullStreams;
  private readonly waiting: ((line: string) => void)[] = [];
  private readonly lines: string[] = [];

  constructor(path: string) {
    this.proc = spawn(path, [], { stdio: 'pipe' });
    createInterface({ input: this.proc.stdout }).on('line', (line) => {
      const next = this.waiting.shift();
      if (next) next(line);
      else this.lines.push(line);
    });
  }

  send(line: string): void {
    this.proc.stdin.write(`${line}\n`);
  }

  nextLine(): Promise<string> {
    const line = this.lines.shift();
    if (line !== undefined) return Promise.resolve(line);
    return new Promise((resolve) => this.waiting.push(resolve));
  }

  async readUntil(done: (line: string) => boolean): Promise<string[]> {
    const out: string[] = [];
    for (;;) {
      const line = await this.nextLine();
      out.push(line);
      if (done(line)) return out;
    }
  }

  stop(): void {
    this.proc.stdin.end('quit\n');
    this.proc.kill();
  }
}

describe.skipIf(engineMissing)('legal moves against fairy-stockfish', () => {
  let engine: Engine;

  beforeAll(async () => {
    engine = new Engine(ENGINE);
    engine.send('uci');
    await engine.readUntil((l) => l === 'uciok');
    engine.send('setoption name UCI_Variant value xiangqi');
    engine.send('setoption name Protocol value ucci');
    engine.send('isready');
    await engine.readUntil((l) => l === 'readyok');
  });

  afterAll(() => engine?.stop());

  async function engineMoves(fen: string): Promise<string[]> {
    engine.send(`position fen ${fen}`);
    engine.send('go perft 1');
    const lines = await engine.readUntil((l) => l.startsWith('Nodes searched'));
    return lines
      .map((l) => /^([a-i]\d[a-i]\d): \d+$/.exec(l.trim())?.[1])
      .filter((m): m is string => Boolean(m))
      .sort();
  }

  it('reads the start position the same way', async () => {
    const ours = legalMovesFor(initialBoard(), 'red').map((m) => moveToUci(m.from, m.to)).sort();
    expect(await engineMoves('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1')).toEqual(ours);
  });

  it('agrees on 400 positions reached by random play', async () => {
    // Half from plain random play (crowded boards), half from play that prefers captures (open boards).
    const positions = [...randomPlayPositions(200, 1217, 0), ...randomPlayPositions(200, 20261217, 0.6)];
    let inCheck = 0;
    for (const fen of positions) {
      const board = boardFromFen(fen);
      const side = sideFromFen(fen)!;
      if (isInCheck(board, side)) inCheck += 1;
      const ours = legalMovesFor(board, side).map((m) => moveToUci(m.from, m.to)).sort();
      expect(await engineMoves(fen), fen).toEqual(ours);
    }
    // The sample must hold positions in check, where the check filter matters most.
    expect(inCheck).toBeGreaterThan(5);
  });
});

if (engineMissing) {
  describe('legal moves against fairy-stockfish', () => {
    it.skip(`skipped: ${ENGINE} is not installed (apt-get install fairy-stockfish, listed in deps/apt/rules.txt)`, () => {});
  });
}
