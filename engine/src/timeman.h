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
// overheadMs is what a move costs beyond the engine's own measure of it (the answer's way to the
// referee, a stalled machine; MOVE_OVERHEAD_MS at least): it is kept back and taken off each move.
// Any inputs, negative or huge, give 1 <= optimum <= maximum <= max(1, timeMs).
TimeBudget clockBudget(int64_t timeMs, int64_t incMs, int64_t movesToGo, int attackers,
                       int64_t overheadMs = MOVE_OVERHEAD_MS);

// The time the referee charges for our moves beyond our own measure of them, learned from the
// clocks it reports: the clock before a move plus its increment, less the clock before our next
// move, is what the move cost; whatever exceeds the time we measured (from reading "go" to writing
// "bestmove") was lost on the way or while the machine did not run us. A rise counts at once, a
// fall only slowly.
class LagEstimate {
 public:
  void reset() { *this = LagEstimate(); }
  // A search on a clock starts at game ply `ply` with `leftMs` on the mover's clock and `incMs` per
  // move; `lastElapsedMs` is our measure of the previous search.
  void update(int64_t leftMs, int64_t incMs, int ply, int64_t lastElapsedMs);
  // The overhead to plan each move with.
  int64_t overheadMs() const;

 private:
  bool havePrevious_ = false;
  int64_t previousLeft_ = 0, previousInc_ = 0;
  int previousPly_ = 0;
  int64_t lagMs_ = 0;
};

// How far the optimum is stretched after an iteration: more when the best move keeps changing
// (bestMoveChanges, decayed by half each iteration) and when the score fell (scoreDrop centipawns
// below the reference), less when it rose.
double timeStretch(double bestMoveChanges, int scoreDrop);

}  // namespace xq
