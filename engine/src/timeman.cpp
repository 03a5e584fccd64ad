#include "timeman.h"

#include <algorithm>

namespace xq {

TimeBudget clockBudget(int64_t timeMs, int64_t incMs, int64_t movesToGo, int attackers, int64_t overheadMs) {
  // Clocks beyond a few decades mean nothing more; bounding them first keeps every step in range.
  const int64_t time = std::clamp<int64_t>(timeMs, 0, MAX_CLOCK_MS);
  const int64_t inc = std::clamp<int64_t>(incMs, 0, MAX_CLOCK_MS);
  if (time <= 1) return {1, 1};  // a fallen flag or nearly: move at once
  const int64_t overhead = std::clamp<int64_t>(overheadMs, MOVE_OVERHEAD_MS, MAX_CLOCK_MS);
  // Kept back: the overhead plus five increments, so that a low clock still holds a reserve against
  // a stalled machine (at most a quarter of the clock).
  const int64_t reserve = std::min(overhead + std::min(inc, MAX_CLOCK_MS / 8) * 5, time / 4);
  const int64_t available = time - reserve;
  const int64_t mtg = movesToGo > 0 ? std::min<int64_t>(movesToGo, 50) : 16 + std::clamp(attackers, 0, 16);
  // No single move takes more than a share of the clock: 80 % of it for the last move before the
  // control, a fifth when four or more moves remain.
  const int64_t cap = available * 8 / (10 * std::min<int64_t>(mtg, 4));
  // Each move costs the overhead beyond the usual answer's travel on top of the time searched.
  const int64_t perMove = available / mtg + inc * 3 / 4 - (overhead - MOVE_OVERHEAD_MS);
  const int64_t optimum = std::max<int64_t>(1, std::min(perMove, cap));
  const int64_t maximum = std::max(optimum, std::min(optimum * 4, cap));
  return {optimum, maximum};
}

void LagEstimate::update(int64_t leftMs, int64_t incMs, int ply, int64_t lastElapsedMs) {
  const int64_t left = std::clamp<int64_t>(leftMs, 0, MAX_CLOCK_MS), inc = std::clamp<int64_t>(incMs, 0, MAX_CLOCK_MS);
  if (havePrevious_ && ply == previousPly_ + 2) {
    const int64_t lag = previousLeft_ + previousInc_ - left - std::max<int64_t>(lastElapsedMs, 0);
    // A clock that does not fit (another game, a clock set by hand) teaches nothing.
    if (lag >= 0 && lag <= previousLeft_) lagMs_ = std::max(lag, lagMs_ * 3 / 4);
  }
  havePrevious_ = true;
  previousLeft_ = left;
  previousInc_ = inc;
  previousPly_ = ply;
}

int64_t LagEstimate::overheadMs() const { return std::max(MOVE_OVERHEAD_MS, lagMs_); }

double timeStretch(double bestMoveChanges, int scoreDrop) {
  const double instability = 1.0 + 1.5 * std::clamp(bestMoveChanges, 0.0, 2.0);
  const double falling = std::clamp(1.0 + 0.004 * scoreDrop, 0.7, 1.6);
  return instability * falling;
}

}  // namespace xq
