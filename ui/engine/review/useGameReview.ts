// The React adapter of the review's analysis: one engine channel for the screen, started once; one
// analysis per start position and move list, on that channel, replaced when either changes (positions
// analysed before come from the screen's cache).

import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { Board } from '../../board/rules/model';
import type { PvStep } from '../quality/quality';
import { openEngineChannel, reapplyPikafishUciOptions } from '../client';
import { type PositionResult, ReviewAnalysis, type ReviewEngine, type ReviewSnapshot, type ReviewStatus, startReviewEngine } from './analysis';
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

  // The engine, once the screen has a game to analyse; made in the effect, so that a remount (strict
  // mode) gets a fresh channel.
  const hasGame = played !== null;
  const [engine, setEngine] = useState<(ReviewEngine & { current: { analysis: ReviewAnalysis | null } }) | null>(null);
  useEffect(() => {
    if (!hasGame) return;
    const current = { analysis: null as ReviewAnalysis | null };
    const channel = openEngineChannel({ onError: (message) => current.analysis?.onEngineError(message) });
    setEngine({ ...startReviewEngine(channel), current });
    return () => {
      // The review ran on one thread: another screen still using the engine gets its options back.
      void channel.close().then(() => reapplyPikafishUciOptions());
    };
  }, [hasGame]);

  const [made, setMade] = useState<ReviewAnalysis | null>(null);
  useEffect(() => {
    if (!played || !engine) return;
    const analysis = new ReviewAnalysis(played, cache.current);
    engine.current.analysis = analysis;
    setMade(analysis);
    analysis.start(engine);
    return () => analysis.dispose();
  }, [played, engine]);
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
