// The player's rating: Elo against a fixed rating per level, and the level a rating stands nearest to.

import { type PlayLevelSuffix, PLAY_LEVELS, levelForDepth } from '../play/levels';

export type GameOutcome = 'win' | 'loss' | 'draw';

export const INITIAL_ELO = 1200;
export const ELO_K = 32;

export const TIER_ELO: Readonly<Record<PlayLevelSuffix, number>> = Object.freeze({
  Easy: 1000,
  Medium: 1400,
  Hard: 1800,
  Expert: 2200,
});

export const OUTCOME_COLOR: Readonly<Record<GameOutcome, string>> = Object.freeze({
  win: '#27ae60',
  draw: '#e1a100',
  loss: '#e74c3c',
});

export function outcomeScore(outcome: GameOutcome): number {
  return outcome === 'win' ? 1 : outcome === 'draw' ? 0.5 : 0;
}

export function expectedScore(player: number, opponent: number): number {
  return 1 / (1 + 10 ** ((opponent - player) / 400));
}

/** The new rating, rounded to the nearest integer with halves up. */
export function updateElo(player: number, opponent: number, outcome: GameOutcome, k = ELO_K): number {
  return Math.floor(player + k * (outcomeScore(outcome) - expectedScore(player, opponent)) + 0.5);
}

/** The level whose rating is nearest; on a tie the easier level. */
export function tierForElo(elo: number): PlayLevelSuffix {
  let best = PLAY_LEVELS[0].suffix;
  let bestGap = Infinity;
  for (const level of PLAY_LEVELS) {
    const gap = Math.abs(TIER_ELO[level.suffix] - elo);
    if (gap < bestGap) {
      best = level.suffix;
      bestGap = gap;
    }
  }
  return best;
}

/** The opponent rating of a game at a search depth; null for a depth of no level. */
export function opponentEloForDepth(depth: number): number | null {
  const level = levelForDepth(depth);
  return level ? TIER_ELO[level.suffix] : null;
}
