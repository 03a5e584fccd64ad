// Hint lines: ordering by MultiPV number and keeping those close enough to the best.

import { HINT_MAX_LOSS_CP } from './levels';

export interface HintLine {
  uci: string;
  scoreCp: number | null;
  mate: number | null;
}

export function hintScoreValue(line: HintLine): number {
  if (line.mate != null && line.mate > 0) return 1_000_000 - line.mate;
  if (line.mate != null && line.mate < 0) return -1_000_000 - line.mate;
  return line.scoreCp ?? 0;
}

/** Lines by number; with none stored, the bestmove word alone. */
export function orderHintPvs(byNumber: ReadonlyMap<number, HintLine>, bestmove: string | null): HintLine[] {
  const ordered = [...byNumber.entries()].sort((a, b) => a[0] - b[0]).map(([, line]) => line);
  if (ordered.length > 0) return ordered;
  return bestmove ? [{ uci: bestmove, scoreCp: null, mate: null }] : [];
}

/** Keeps each move once and, after the first, only lines within `maxLossCp` of the best (null: no limit). */
export function selectHintPvs(ordered: readonly HintLine[], maxLossCp: number | null = HINT_MAX_LOSS_CP): HintLine[] {
  if (ordered.length === 0) return [];
  const best = hintScoreValue(ordered[0]);
  const kept: HintLine[] = [];
  for (const line of ordered) {
    if (kept.some((k) => k.uci === line.uci)) continue;
    if (kept.length > 0 && maxLossCp !== null && hintScoreValue(line) < best - maxLossCp) continue;
    kept.push(line);
  }
  return kept;
}

export function bestHintUci(byNumber: ReadonlyMap<number, HintLine>, bestmove: string | null): string | null {
  return orderHintPvs(byNumber, bestmove)[0]?.uci ?? null;
}
