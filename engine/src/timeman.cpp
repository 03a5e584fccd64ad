#include "timeman.h"

#include <algorithm>

namespace xq {

TimeBudget clockBudget(int64_t timeMs, int64_t incMs, int64_t movesToGo, int attackers) {
  // Clocks beyond a few decades mean nothing more; bounding them first keeps every step in range.
  const int64_t time = std::clamp<int64_t>(timeMs, 0, MAX_CLOCK_MS);
  const int64_t inc = std::clamp<int64_t>(incMs, 0, MAX_CLOCK_MS);
  if (time <= 1) return {1, 1};  // a fallen flag or nearly: move at once
  // Kept back: the answer's travel time plus five increments, so that a low clock still holds a
  // reserve against a stalled machine (at most a quarter of the clock).
  const int64_t reserve = std::min(MOVE_OVERHEAD_MS + std::min(inc, MAX_CLOCK_MS / 8) * 5, time / 4);
  const int64_t available = time - reserve;
  const int64_t mtg = movesToGo > 0 ? std::min<int64_t>(movesToGo, 50) : 16 + std::clamp(attackers, 0, 16);
  // No single move takes more than a share of the clock: 80 % of it for the last move before the
  // control, a fifth when four or more moves remain.
  const int64_t cap = available * 8 / (10 * std::min<int64_t>(mtg, 4));
  const int64_t optimum = std::max<int64_t>(1, std::min(available / mtg + inc * 3 / 4, cap));
  const int64_t maximum = std::max(optimum, std::min(optimum * 4, cap));
  return {optimum, maximum};
}

double timeStretch(double bestMoveChanges, int scoreDrop) {
  const double instability = 1.0 + 1.5 * std::clamp(bestMoveChanges, 0.0, 2.0);
  const double falling = std::clamp(1.0 + 0.004 * scoreDrop, 0.7, 1.6);
  return instability * falling;
}

}  // namespace xq
