// The React adapter of the review's analysis: one analysis per start position and move list, on its
// own engine channel, restarted when either changes.

import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { Board } from '../../board/rules/model';
import type { PvStep } from '../quality/quality';
import { openEngineChannel } from '../client';
import { type PositionResult, ReviewAnalysis, type ReviewSnapshot, type ReviewStatus } from './analysis';
import { ILLEGAL_POSITION, type MoveReview, type ReviewGame, buildMoveReview, reviewGame } from './reviewModel';

export interface GameReview {
  status: ReviewStatus;
  errorMessage: string | null;
  boards: Board[];
  steps: PvStep[];
  reviews: MoveReview[];
  evalsRed: (number | null)[];
  analyzedCount: number;
  totalPositions: number;
}

const STARTING: ReviewSnapshot = { status: 'starting', errorMessage: null, evalsRed: [], pvs: [], analyzedCount: 0, totalPositions: 0 };
const ILLEGAL: ReviewSnapshot = { ...STARTING, status: 'error', errorMessage: ILLEGAL_POSITION };
const idle = () => () => {};

export function useGameReview({ startFen, uciMoves }: { startFen: string; uciMoves: readonly string[] }): GameReview {
  const movesKey = uciMoves.join(' ');
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the moves are compared by their text
  const game = useMemo(() => reviewGame(startFen, uciMoves), [startFen, movesKey]);
  const played = game && game !== ILLEGAL_POSITION ? game : null;
  const cache = useRef(new Map<string, PositionResult>());
  // Made in the effect, so that a remount (strict mode) gets a fresh analysis on a fresh channel.
  const [made, setMade] = useState<ReviewAnalysis | null>(null);
  useEffect(() => {
    if (!played) return;
    const analysis = new ReviewAnalysis(played, cache.current);
    setMade(analysis);
    analysis.start(openEngineChannel({ onError: analysis.onEngineError }));
    return () => analysis.dispose();
  }, [played]);
  const analysis = made?.game === played ? made : null;

  const snapshot = useSyncExternalStore(analysis?.subscribe ?? idle, analysis?.getSnapshot ?? (() => (game === ILLEGAL_POSITION ? ILLEGAL : STARTING)));
  // A move's review is made again only when its evaluations or its engine line changed.
  const reviewed = useRef<{ game: ReviewGame | null; keys: string[]; reviews: MoveReview[] }>({ game: null, keys: [], reviews: [] });
  const reviews = useMemo(() => {
    if (!played) return [];
    const previous = reviewed.current.game === played ? reviewed.current : { keys: [], reviews: [] };
    const keys: string[] = [];
    const out: MoveReview[] = [];
    for (let t = 0; t < played.steps.length; t++) {
      const key = `${snapshot.evalsRed[t]}|${snapshot.evalsRed[t + 1]}|${snapshot.pvs[t]}`;
      keys.push(key);
      out.push(previous.keys[t] === key ? previous.reviews[t] : buildMoveReview(played, t, snapshot.evalsRed, snapshot.pvs));
    }
    reviewed.current = { game: played, keys, reviews: out };
    return out;
  }, [played, snapshot.evalsRed, snapshot.pvs]);
  return {
    status: snapshot.status,
    errorMessage: snapshot.errorMessage,
    boards: played?.boards ?? [],
    steps: played?.steps ?? [],
    reviews,
    evalsRed: snapshot.evalsRed,
    analyzedCount: snapshot.analyzedCount,
    totalPositions: snapshot.totalPositions,
  };
}
