// The classical manuals' games as items, whole: every line of the source that the rules can play (a move
// they refuse ends its line there), and a first-choice line that stops short of mate finished by the engine.

import type { MoveTreeNode } from '../../../ui/setup/import';
import { addGame, markResult, type BookOutput } from './books';
import { record } from './comments';
import type { SearchFn, UciEngine } from './engine';
import { continuationDescription, finishLine, variationDescription, firstLineEnd, markContinuation, withContinuation, type Continuation } from './finish';
import { legalMovesFor } from '../../../ui/board/rules/legality';
import { fenOf, firstChoiceUcis, mateMark, playUci, positionFromFen, withoutDeadEndFirst, type Position } from './record';
import type { SourceGame } from './sources';

/** The tree without the moves the rules refuse (and what follows them); counts the moves left out. */
export function playableTree(fen: string, tree: readonly MoveTreeNode[]): { tree: MoveTreeNode[]; refused: number } {
  let refused = 0;
  const size = (t: readonly MoveTreeNode[]): number => t.reduce((n, c) => n + 1 + size(c.children), 0);
  const keep = (pos: Position, nodes: readonly MoveTreeNode[]): MoveTreeNode[] =>
    nodes.flatMap((n) => {
      const m = playUci(pos, n.uci);
      if (!m) {
        refused += 1 + size(n.children);
        return [];
      }
      return [{ uci: n.uci, children: keep(m.after, n.children) }];
    });
  return { tree: keep(positionFromFen(fen), tree), refused };
}

/** Figures of the finished lines, for the report. */
export interface FinishCounts {
  /** Source moves the rules refuse (transcription slips), with what follows them. */
  refusedMoves: number;
  finished: number;
  engineMoves: number;
  verdicts: Record<string, number>;
  /** First-choice lines left without mate or verdict. */
  open: number;
}

export const emptyFinishCounts = (): FinishCounts => ({ refusedMoves: 0, finished: 0, engineMoves: 0, verdicts: {}, open: 0 });

/** Runs work on one of the pool's engines. */
export type WithEngine = <T>(work: (search: SearchFn, engine: UciEngine) => Promise<T>) => Promise<T>;

/** A game with its playable lines and, when its first-choice line stops short, the engine's continuation. */
export interface FinishedGame {
  game: SourceGame;
  refused: number;
  sourcePlies: number;
  cont: Continuation | null;
  /** Set when the engine chose the defender's reply where the line leaves the manual's. */
  engineVariation?: boolean;
}

/** Plays a game's first-choice line on with the engine when it stops short of mate (null: nothing playable). */
export async function finishGame(game: SourceGame, withEngine: WithEngine): Promise<FinishedGame | null> {
  const playable = playableTree(game.fen, withoutDeadEndFirst(game.tree));
  const end = firstLineEnd(game.fen, playable.tree)!;
  // A source that gives the position alone: the engine shows how it is played, twenty half-moves at least.
  const cont = mateMark(end) ? null : await withEngine((search) => finishLine(end, search, playable.tree.length === 0 ? 20 : 0));
  if (playable.tree.length === 0 && !cont?.ucis.length) return null;
  const tree = cont ? withContinuation(playable.tree, cont.ucis) : playable.tree;
  return { game: { ...game, tree, mainStopped: false }, refused: playable.refused, sourcePlies: firstChoiceUcis(playable.tree).length, cont };
}

/**
 * A finished game as an item with every playable line of the source, the engine's moves marked as its
 * continuation and its verdict as the result. Added in the book's order, so that the same sources give the
 * same items.
 */
export function addFinishedGame(out: BookOutput, finished: FinishedGame | null, meta: { id: number; title: string }, variations: boolean): boolean {
  const counts = (out.report.engineContinuations ??= emptyFinishCounts());
  if (!finished) {
    out.report.dropped.unplayable += 1;
    return false;
  }
  const { cont, sourcePlies } = finished;
  counts.refusedMoves += finished.refused;
  const added = cont?.ucis.length ?? 0;
  const ok = addGame(out, finished.game, meta, variations, (cuc) => {
    if (added > 0) {
      markContinuation(cuc, sourcePlies, out.comments);
      cuc.description = record(out.comments, finished.engineVariation ? variationDescription(sourcePlies, added) : continuationDescription(sourcePlies, added));
    }
  });
  if (!ok) return false;
  if (added > 0) {
    counts.finished += 1;
    counts.engineMoves += added;
  }
  if (cont?.verdict) counts.verdicts[cont.verdict] = (counts.verdicts[cont.verdict] ?? 0) + 1;
  else if (cont) counts.open += 1;
  if (cont?.verdict && cont.how === 'engine') {
    const cuc = out.items.get(meta.id)!;
    markResult(cuc, cont.verdict, 'engine', out.comments);
    out.report.results[cont.verdict] = (out.report.results[cont.verdict] ?? 0) + 1;
  }
  return true;
}

/** The depth at which the defender's other replies are compared. */
const REPLY_DEPTH = 14;

/**
 * A variation the manual does not give: at the first move of the defender (the side not to move at the
 * start) that has a choice, the engine's best reply other than the manual's, played on by the engine to
 * mate or a clear verdict. Null when the defender never has a choice, or the line comes to nothing.
 */
export async function engineVariation(game: SourceGame, withEngine: WithEngine): Promise<FinishedGame | null> {
  const playable = playableTree(game.fen, withoutDeadEndFirst(game.tree)).tree;
  const main = firstChoiceUcis(playable);
  const start = positionFromFen(game.fen);
  let pos = start;
  for (let i = 0; i < main.length; i++) {
    const bookMove = main[i];
    if (pos.side !== start.side && legalMovesFor(pos.board, pos.side).length > 1) {
      const here = pos;
      const lines = await withEngine((_s, engine) => engine.searchLines(fenOf(here), REPLY_DEPTH, 3));
      const other = lines.lines.map((l) => l.pv[0]).find((m) => m && m !== bookMove);
      const played = other ? playUci(here, other) : null;
      if (played) {
        const cont = await withEngine((search) => finishLine(played.after, search));
        if (cont.verdict === 'red-wins' || cont.verdict === 'black-wins') {
          const ucis = [...main.slice(0, i), other!, ...cont.ucis];
          const tree = ucis.reduceRight<MoveTreeNode[]>((children, uci) => [{ uci, children }], []);
          return { game: { ...game, tree, mainStopped: false }, refused: 0, sourcePlies: i, cont: { ...cont, ucis: [other!, ...cont.ucis] }, engineVariation: true };
        }
      }
      return null;
    }
    const next = playUci(pos, bookMove);
    if (!next) return null;
    pos = next.after;
  }
  return null;
}
