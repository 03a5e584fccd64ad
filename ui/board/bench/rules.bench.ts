// Speed of the rules core: median microseconds per call of the scanning move generator and the replay.
// Run from ui/: `node board/bench/run.mjs` (add `--perft` for the depth-4 perft, several seconds).

import { boardFromFen } from '../rules/fen';
import { isCheckmated, legalMovesFor } from '../rules/legality';
import { type Board, type Side, cloneBoard, initialBoard, otherSide } from '../rules/model';
import { notationFromMove } from '../rules/notation';
import { type ReplayMovePair, freshGameState, replay } from '../rules/game';
import { perft, seededRandom } from '../rules/testBoards';

/** A developed middlegame with all 32 pieces on the board, Red to move. */
export const CROWDED_MIDDLEGAME = 'r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/2P3P2/P3P3P/1CN1B1NC1/9/R2AKAB1R w - - 0 1';
/**
 * Black, with all 16 pieces, is mated (found by seeded random play): every black piece is tried against
 * every square before the answer.
 */
export const MATED = '2rankb1r/4a4/b1n6/4pCpcp/p1R2C1P1/3p5/4P3c/B3B2R1/4K3N/1N1A1A3 b - - 0 1';

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** Median µs per call: batches sized to about 2 ms each, after a warm-up. */
function measure(fn: () => unknown, samples: number): { median: number; batch: number } {
  const warmEnd = performance.now() + 300;
  let calls = 0;
  while (performance.now() < warmEnd) {
    fn();
    calls += 1;
  }
  const batch = Math.max(1, Math.round(calls / 150));
  const perCall: number[] = [];
  for (let s = 0; s < samples; s++) {
    const t0 = performance.now();
    for (let i = 0; i < batch; i++) fn();
    perCall.push(((performance.now() - t0) * 1000) / batch);
  }
  return { median: median(perCall), batch };
}

/** A 200-ply line of seeded random play (no early mate), as move pairs with notation and coordinates. */
function line200(): { pairs: ReplayMovePair[]; textOnly: ReplayMovePair[] } {
  for (let seed = 1; ; seed++) {
    const random = seededRandom(seed);
    let board: Board = initialBoard();
    let side: Side = 'red';
    const pairs: ReplayMovePair[] = [];
    let ok = true;
    for (let ply = 0; ply < 200; ply++) {
      const moves = legalMovesFor(board, side);
      if (moves.length === 0) {
        ok = false;
        break;
      }
      const { from, to } = moves[Math.floor(random() * moves.length)];
      const piece = board[from.row][from.col]!;
      const text = notationFromMove(board, from, to, piece);
      const fromTo: [[number, number], [number, number]] = [[from.col, from.row], [to.col, to.row]];
      if (side === 'red') pairs.push({ step: pairs.length + 1, red: text, black: null, redFromTo: fromTo });
      else Object.assign(pairs[pairs.length - 1], { black: text, blackFromTo: fromTo });
      board = cloneBoard(board);
      board[to.row][to.col] = piece;
      board[from.row][from.col] = null;
      side = otherSide(side);
    }
    if (ok) {
      const textOnly = pairs.map(({ step, red, black }) => ({ step, red, black }));
      return { pairs, textOnly };
    }
  }
}

export async function main(args: string[]): Promise<void> {
  const start = initialBoard();
  const crowded = boardFromFen(CROWDED_MIDDLEGAME);
  const mated = boardFromFen(MATED);
  const { pairs, textOnly } = line200();
  const fresh = freshGameState();
  const check = replay(fresh, pairs);
  if (check.length !== 200 || check.some((e) => e.error)) throw new Error('the 200-ply line did not replay');
  if (!isCheckmated(mated, 'black')) throw new Error('the mate position is not mate');

  const rows: [string, () => unknown][] = [
    ['legalMovesFor, start position (44 moves)', () => legalMovesFor(start, 'red')],
    [`legalMovesFor, crowded middlegame (${legalMovesFor(crowded, 'red').length} moves)`, () => legalMovesFor(crowded, 'red')],
    ['isCheckmated, start position (false)', () => isCheckmated(start, 'red')],
    ['isCheckmated, mated side with 16 pieces (true)', () => isCheckmated(mated, 'black')],
    ['replay, 200 plies with coordinates', () => replay(fresh, pairs)],
    ['replay, 200 plies from notation text', () => replay(fresh, textOnly)],
  ];
  console.log(`rules bench (node ${process.version}): median µs per call, best of 3 rounds`);
  // Rounds run the cases in turn, so that a busy moment of the machine spoils one round of a case, not all.
  const best = rows.map(() => Infinity);
  for (let round = 0; round < 4; round++) {
    rows.forEach(([, fn], i) => {
      const { median: us } = measure(fn, round === 0 ? 20 : 200);
      if (round > 0) best[i] = Math.min(best[i], us); // round 0 only warms up
    });
  }
  rows.forEach(([name], i) => console.log(`${name.padEnd(52)} ${best[i].toFixed(1).padStart(9)} µs`));
  if (args.includes('--perft')) {
    for (const depth of [3, 4]) {
      const t0 = performance.now();
      const nodes = perft(initialBoard(), 'red', depth);
      console.log(`perft ${depth} of the start position: ${nodes} nodes in ${((performance.now() - t0) / 1000).toFixed(2)} s`);
    }
  }
}
