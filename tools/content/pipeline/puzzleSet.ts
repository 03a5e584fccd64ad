// The mating problems of the three puzzle books, each position in one book only: a problem is taken only
// when its start stands inside no solution already taken, and its own solution passes through no start
// already taken. Problems are offered longest mate first, so a game's ending gives its hardest problem and
// the shorter ones inside it are not repeated.

import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { bookDataDir } from '../../../ui/books/cdn/dataPaths';
import type { MateProof } from './mate';
import { fenOf, playUci, positionFromFen, recordPositions, type Position } from './record';

/** The board and the side to move: the key under which books share positions. */
export const positionKey = (fen: string) => fen.split(' ').slice(0, 2).join(' ');
const keyOf = (pos: Position) => positionKey(fenOf(pos));

/** Every position a proof reaches: after each attacker move and after each defence. */
export function proofPositions(fen: string, proof: MateProof): string[] {
  const out = new Set<string>([positionKey(fen)]);
  const seen = new Set<MateProof>();
  const walk = (pos: Position, node: MateProof) => {
    if (seen.has(node)) return;
    seen.add(node);
    const move = playUci(pos, node.move);
    if (!move) return;
    out.add(keyOf(move.after));
    for (const r of node.replies) {
      const reply = playUci(move.after, r.move);
      if (!reply) continue;
      out.add(keyOf(reply.after));
      walk(reply.after, r.proof);
    }
  };
  walk(positionFromFen(fen), proof);
  return [...out];
}

export class PuzzleSet {
  private readonly starts = new Set<string>();
  private readonly covered = new Set<string>();

  /** Whether a problem is new: its start inside no taken solution, and no taken start inside its solution. */
  fits(start: string, positions: readonly string[]): boolean {
    const key = positionKey(start);
    return !this.covered.has(key) && !this.starts.has(key) && !positions.some((p) => this.starts.has(p));
  }

  add(start: string, positions: readonly string[]): void {
    this.starts.add(positionKey(start));
    for (const p of positions) this.covered.add(p);
  }

  /** Takes a problem when it fits; gives whether it did. */
  take(start: string, positions: readonly string[]): boolean {
    if (!this.fits(start, positions)) return false;
    this.add(start, positions);
    return true;
  }
}

/** The problems the given books already hold (their committed items), with the positions of their lines. */
export function committedPuzzles(contentData: string, keys: readonly string[], into = new PuzzleSet()): PuzzleSet {
  for (const key of keys) {
    const dir = join(contentData, bookDataDir(key));
    if (!existsSync(dir)) continue;
    for (const f of readdirSync(dir).sort()) {
      if (!/^(bai|cuc)-\d+\.json$/u.test(f)) continue;
      const item = JSON.parse(readFileSync(join(dir, f), 'utf8'));
      if (item.initialFen) into.add(item.initialFen, recordPositions(item).map(keyOf));
    }
  }
  return into;
}
