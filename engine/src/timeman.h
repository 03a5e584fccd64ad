// The time a move may take when the engine plays on a clock.
#pragma once

#include <cstdint>

namespace xq {

// The longest clock value taken into account (about 35 years, in milliseconds).
inline constexpr int64_t MAX_CLOCK_MS = int64_t(1) << 40;
// Kept back from every clock for the time the answer takes to reach the referee.
inline constexpr int64_t MOVE_OVERHEAD_MS = 30;

struct TimeBudget {
  int64_t optimumMs;  // the search ends after an iteration past this (stretched when unsure)
  int64_t maximumMs;  // the search ends at this in any case
};

// The budget for one move with timeMs on the clock, incMs added per move, movesToGo moves to the
// next time control (0 or less: sudden death) and attackers the rooks (counted twice), horses and
// cannons left on the board (the game phase: fewer attackers, fewer moves expected to the end).
// reserveMs is kept back against what a move may cost beyond the engine's own measure of it (the
// answer's way to the referee, a stalled machine): at least MOVE_OVERHEAD_MS, plus five increments,
// at most half the clock, so that a low clock still holds a cushion that the increments rebuild.
// moveOverheadMs is what a move usually costs that way: what exceeds MOVE_OVERHEAD_MS of it is
// taken off each move. Any inputs, negative or huge, give 1 <= optimum <= maximum <= max(1, timeMs).
TimeBudget clockBudget(int64_t timeMs, int64_t incMs, int64_t movesToGo, int attackers,
                       int64_t reserveMs = MOVE_OVERHEAD_MS, int64_t moveOverheadMs = MOVE_OVERHEAD_MS);

// The time the referee charges for our moves beyond our own measure of them, learned from the
// clocks it reports: the clock before a move plus its increment, less the clock before our next
// move, is what the move cost; whatever exceeds the time we measured (from reading "go" to writing
// "bestmove") was lost on the way or while the machine did not run us. A search that answered
// after its own maximum was stalled too, by the excess. Two figures follow: the worst of them,
// which counts at once and falls by an eighth a move (the reserve against the next stall), and
// the usual one, a running mean (what every move costs).
class LagEstimate {
 public:
  void reset() { *this = LagEstimate(); }
  // A search on a clock starts at game ply `ply` with `leftMs` on the mover's clock and `incMs` per
  // move; `lastElapsedMs` is our measure of the previous search, `lastMaximumMs` its time limit
  // (0: none).
  void update(int64_t leftMs, int64_t incMs, int ply, int64_t lastElapsedMs, int64_t lastMaximumMs = 0);
  // What to keep back against the next stall.
  int64_t reserveMs() const;
  // What a move usually costs beyond our measure.
  int64_t moveOverheadMs() const;

 private:
  bool havePrevious_ = false;
  int64_t previousLeft_ = 0, previousInc_ = 0;
  int previousPly_ = 0;
  int64_t worstMs_ = 0, usualMs_ = 0;
};

// How far the optimum is stretched after an iteration: more when the best move keeps changing
// (bestMoveChanges, decayed by half each iteration) and when the score fell (scoreDrop centipawns
// below the reference), less when it rose.
double timeStretch(double bestMoveChanges, int scoreDrop);

// Whether a search on a clock starts another iteration, elapsedMs after its start, the last
// iteration having taken lastIterationMs: not once past the (stretched) optimum budgetMs, nor when
// the next iteration, which takes about twice the last, would run into the maximum and be cut
// short (an unfinished iteration adds little).
bool worthAnotherIteration(int64_t elapsedMs, int64_t lastIterationMs, double budgetMs, int64_t maximumMs);

}  // namespace xq
