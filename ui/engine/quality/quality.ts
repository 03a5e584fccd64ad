// Engine scores from Red's point of view, how much a move lost, its quality class, when the coach speaks
// up, and an engine line turned into numbered moves on a board.

import type { TFunction } from 'i18next';
import { applyValidatedMove } from '../../board/rules/game';
import { type Board, type GameMove, type Side, cloneBoard, getSquare, otherSide } from '../../board/rules/model';
import { notationFromMove } from '../../board/rules/notation';
import { type UciInfo, parseUciMove } from '../../board/rules/uci';

export const MATE_CP = 30000;
export const COACH_MIN_DEPTH = 6;

export type MoveQuality = 'best' | 'good' | 'inaccuracy' | 'mistake' | 'blunder';
export const MOVE_QUALITIES: readonly MoveQuality[] = ['best', 'good', 'inaccuracy', 'mistake', 'blunder'];

export const QUALITY_COLOR: Readonly<Record<MoveQuality, string>> = Object.freeze({
  best: '#27ae60',
  good: '#52b788',
  inaccuracy: '#e1a100',
  mistake: '#e67e22',
  blunder: '#e74c3c',
});

type ScoreInfo = Pick<UciInfo, 'scoreCp' | 'mate'>;

const finite = (n: number | null | undefined): n is number => typeof n === 'number' && Number.isFinite(n);

/** The score from Red's side: both values negated when Black is to move; a mate wins over centipawns. */
export function scoreForRedPerspective(info: ScoreInfo, sideToMove: Side): { cp: number | null; mate: number | null } {
  const sign = sideToMove === 'black' ? -1 : 1;
  if (finite(info.mate)) return { cp: null, mate: sign * info.mate };
  if (finite(info.scoreCp)) return { cp: sign * info.scoreCp, mate: null };
  return { cp: null, mate: null };
}

/** One Red-view number: a mate in m becomes ±(30000 − |m|). */
export function evalRedCp(info: ScoreInfo, sideToMove: Side): number | null {
  const { cp, mate } = scoreForRedPerspective(info, sideToMove);
  if (mate !== null) {
    if (mate > 0) return MATE_CP - mate;
    if (mate < 0) return -MATE_CP - mate;
  }
  return cp;
}

/** What the mover lost, never negative. */
export function cpLoss(evalRedBefore: number, evalRedAfter: number, mover: Side): number {
  const loss = mover === 'red' ? evalRedBefore - evalRedAfter : evalRedAfter - evalRedBefore;
  return loss > 0 ? loss : 0;
}

export function classifyCpLoss(loss: number): MoveQuality {
  if (loss < 30) return 'best';
  if (loss < 90) return 'good';
  if (loss < 200) return 'inaccuracy';
  if (loss < 500) return 'mistake';
  return 'blunder';
}

export function shouldAlertCoach(quality: MoveQuality): boolean {
  return quality === 'mistake' || quality === 'blunder';
}

export interface CoachBefore {
  evalRedBefore: number;
  bestUci: string;
}

export function coachBeforeFromInfo(
  info: UciInfo,
  sideToMove: Side,
  options: { minDepth?: number; bestmoveUci?: string | null } = {},
): CoachBefore | null {
  const minDepth = options.minDepth ?? COACH_MIN_DEPTH;
  const depth = finite(info.depth) ? info.depth : 0;
  if (depth < minDepth) return null;
  const evalRedBefore = evalRedCp(info, sideToMove);
  if (evalRedBefore === null) return null;
  const given = options.bestmoveUci;
  const bestUci = given && given !== '(none)' ? given : (info.pv ?? '').trim().split(/\s+/)[0];
  if (!bestUci || bestUci === '(none)') return null;
  return { evalRedBefore, bestUci };
}

export function parsePvUciMoves(pv: string | null | undefined): string[] {
  if (!pv || !pv.trim()) return [];
  return pv
    .trim()
    .split(/\s+/)
    .filter((word) => word.length >= 4);
}

export interface PvStep {
  index: number;
  uci: string;
  notation: string;
  move: GameMove;
}

/** Walks the line on a copy of the board, stopping at the first move that cannot be played. */
export function buildPvSteps(board: Board, side: Side, pv: string | null | undefined): PvStep[] {
  const work = cloneBoard(board);
  const steps: PvStep[] = [];
  let mover = side;
  for (const uci of parsePvUciMoves(pv)) {
    const parsed = parseUciMove(uci);
    if (!parsed) break;
    const piece = getSquare(work, parsed.from.col, parsed.from.row);
    if (!piece || piece.side !== mover) break;
    const captured = getSquare(work, parsed.to.col, parsed.to.row);
    const notation = notationFromMove(work, parsed.from, parsed.to, piece);
    if (!applyValidatedMove(work, parsed.from, parsed.to, mover).ok) break;
    const move: GameMove = { side: mover, notation, piece, from: parsed.from, to: parsed.to };
    if (captured) move.captured = captured;
    steps.push({ index: steps.length + 1, uci, notation, move });
    mover = otherSide(mover);
  }
  return steps;
}

export function formatEngineScore(info: ScoreInfo, sideToMove: Side, t: TFunction | ((key: string, opts?: object) => string)): string {
  const { cp, mate } = scoreForRedPerspective(info, sideToMove);
  const tr = t as (key: string, opts?: object) => string;
  if (mate !== null) {
    if (mate > 0) return tr('analysis.mateWin', { moves: mate });
    if (mate < 0) return tr('analysis.mateLose', { moves: -mate });
    return tr('analysis.mateDraw');
  }
  if (cp === null) return '—';
  const text = (cp / 100).toFixed(1);
  if (cp > 0) return tr('analysis.evalRed', { score: `+${text}` });
  if (cp < 0) return tr('analysis.evalBlack', { score: text });
  return tr('analysis.evalEqual');
}
