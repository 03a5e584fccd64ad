// Mates from the ends of master games, shared by the three puzzle books: the positions before each of the
// winner's last three moves (a game that ended in mate, a loser who resigned in front of one, or a winner
// who missed it), screened by a quick search and proven by the rules (`mate.ts`). Each position is screened
// and proven once per run, whichever book asks first.

import { proveMate, type MateProof } from './mate';
import type { SearchFn } from './engine';
import { isInCheck } from '../../../ui/board/rules/legality';
import { fenOf, mateMark, playLine, positionFromFen } from './record';
import { positionKey } from './puzzleSet';
import type { SourceGame } from './sources';

/** Longest mate screened for (in the attacker's moves): longer proofs cost minutes each. */
export const MAX_MATE = 5;
/** Depth of the quick screen that finds the mates worth proving. */
export const SCREEN_DEPTH = 9;
/**
 * Engine searches and rule positions one proof may use. A mate the screen sees is proven in full or dropped;
 * the wide defences of master-game endings need room (about one screened mate in six was left unproven by 120
 * searches and 400 positions).
 */
export const PROOF_LIMITS = { budget: 400, maxNodes: 2000, retryDepth: 4 };
/** Moves of the winner, counted back from the end, before which a position is taken. */
const WINNER_MOVES = 3;

export interface EndedGame {
  game: SourceGame;
  ucis: string[];
}

export type WithSearch = <T>(work: (search: SearchFn) => Promise<T>) => Promise<T>;

const winnerOf = (g: SourceGame) => (g.headers.Result === '1-0' ? 'red' : g.headers.Result === '0-1' ? 'black' : null);

/**
 * The positions before each of the winner's last three moves of every decisive game, in game order, each
 * position once; at most `limit` of them.
 */
export function masterMatePositions(games: readonly EndedGame[], limit = Infinity): string[] {
  const out: string[] = [];
  const seen = new Set<string>();
  for (const { game, ucis } of games) {
    if (out.length >= limit) break;
    const winner = winnerOf(game);
    if (!winner) continue;
    const moves = playLine(positionFromFen(game.fen), ucis);
    if (!moves) continue;
    for (let i = moves.length - 1, k = 0; i >= 0 && k < WINNER_MOVES; i--) {
      if (moves[i].side !== winner) continue;
      k += 1;
      const fen = fenOf(i === 0 ? positionFromFen(game.fen) : moves[i - 1].after);
      if (!seen.has(positionKey(fen))) {
        seen.add(positionKey(fen));
        out.push(fen);
      }
    }
  }
  return out.slice(0, limit);
}

/**
 * The starts of long runs of checks that end a decisive game (in mate, or with the loser resigning in front
 * of it): when the winner's last `from` to `to` moves all give check, the position before each of them (the
 * longest run first). These mates lie beyond the quick screen's reach and are proven in full.
 */
export function checkRunPositions(games: readonly EndedGame[], from: number, to: number): string[] {
  const out: string[] = [];
  const seen = new Set<string>();
  for (const { game, ucis } of games) {
    const moves = playLine(positionFromFen(game.fen), ucis);
    if (!moves || moves.length === 0) continue;
    const mated = mateMark(moves[moves.length - 1].after);
    const winner = mated ? moves[moves.length - 1].side : winnerOf(game);
    if (!winner) continue;
    const starts: string[] = [];
    let i = moves.length - 1;
    if (moves[i].side !== winner) i -= 1;
    for (; i >= 0 && starts.length < to; i -= 2) {
      if (!isInCheck(moves[i].after.board, moves[i].after.side)) break;
      starts.push(fenOf(i === 0 ? positionFromFen(game.fen) : moves[i - 1].after));
    }
    for (const fen of starts.slice(from - 1).reverse()) {
      if (!seen.has(positionKey(fen))) {
        seen.add(positionKey(fen));
        out.push(fen);
      }
    }
  }
  return out;
}

/** Screens positions for a mate of the side to move and proves it; each position once, however many books ask. */
export class MateScreen {
  private readonly proofs = new Map<string, Promise<MateProof | null>>();
  constructor(private readonly withSearch: WithSearch) {}

  proof(fen: string): Promise<MateProof | null> {
    const key = positionKey(fen);
    let p = this.proofs.get(key);
    if (!p) {
      p = this.screenAndProve(fen);
      this.proofs.set(key, p);
    }
    return p;
  }

  private async screenAndProve(fen: string): Promise<MateProof | null> {
    const quick = await this.withSearch((search) => search(fen, SCREEN_DEPTH));
    if (quick.mate == null || quick.mate <= 0 || quick.mate > MAX_MATE) return null;
    const moves = Math.max(quick.mate, 2);
    return this.withSearch((search) => proveMate(positionFromFen(fen), search, { maxMoves: moves, ...PROOF_LIMITS }));
  }
}
