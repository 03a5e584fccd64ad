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
// Any inputs, negative or huge, give 1 <= optimum <= maximum <= max(1, timeMs).
TimeBudget clockBudget(int64_t timeMs, int64_t incMs, int64_t movesToGo, int attackers);

// How far the optimum is stretched after an iteration: more when the best move keeps changing
// (bestMoveChanges, decayed by half each iteration) and when the score fell (scoreDrop centipawns
// below the reference), less when it rose.
double timeStretch(double bestMoveChanges, int scoreDrop);

}  // namespace xq
