// The review's short texts: the evaluation of a position, a move's quality chip, move numbers, header
// rows and the labels of tree choices.

import type { Side } from '../../board/rules/model';
import { displayBranchLabel } from '../../board/boardView';
import { formatPlayers, type GameInfo } from '../../setup/import';
import type { MoveQuality } from '../quality/quality';

export type Translate = (key: string, options?: Record<string, unknown>) => string;

const WINNING = 29000;

/** The evaluation of the position shown: "—", a side winning, or the score in pawns. */
export function evalStatusText(evalRed: number | null | undefined, t: Translate): string {
  if (evalRed === null || evalRed === undefined) return '—';
  if (evalRed >= WINNING) return t('gameReview.winningRed');
  if (evalRed <= -WINNING) return t('gameReview.winningBlack');
  const score = (Math.abs(evalRed) / 100).toFixed(1);
  if (evalRed > 20) return t('analysis.evalRed', { score });
  if (evalRed < -20) return t('analysis.evalBlack', { score });
  return t('analysis.evalEqual');
}

/** The quality label, with the loss in pawns when it is at least 30 centipawns. */
export function qualityChipText(quality: MoveQuality, loss: number | null, t: Translate): string {
  const label = t(`gameReview.quality.${quality}`);
  return loss !== null && loss >= 30 ? `${label} · -${(loss / 100).toFixed(1)}` : label;
}

/** "12." for Red, "12…" for Black. */
export function moveNumberLabel(number: number, side: Side): string {
  return `${number}${side === 'red' ? '.' : '…'}`;
}

/** The number of the move at step index (0-based). */
export function moveNumberOfIndex(index: number): number {
  return Math.floor(index / 2) + 1;
}

export function branchChoiceLabel(i: number): string {
  return String(i + 1);
}

export function formatTreeChoiceArrowLabel(i: number): string {
  return displayBranchLabel(branchChoiceLabel(i));
}

const RESULT_KEYS: Record<string, string> = {
  '1-0': 'gameReview.resultRed',
  '0-1': 'gameReview.resultBlack',
  '1/2-1/2': 'gameReview.resultDraw',
};

/** The header rows present, in order: players, date, event, site, round, result. */
export function gameInfoRows(info: GameInfo | undefined, t: Translate): { label: string; value: string }[] {
  if (!info) return [];
  const rows: { label: string; value: string }[] = [];
  const players = formatPlayers(info);
  if (players) rows.push({ label: t('gameReview.players'), value: players });
  for (const key of ['date', 'event', 'site', 'round'] as const) {
    if (info[key]) rows.push({ label: t(`gameReview.${key}`), value: info[key]! });
  }
  if (info.result) rows.push({ label: t('gameReview.result'), value: RESULT_KEYS[info.result] ? t(RESULT_KEYS[info.result]) : info.result });
  return rows;
}
