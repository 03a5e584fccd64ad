#include "timeman.h"

#include <algorithm>

namespace xq {

TimeBudget clockBudget(int64_t timeMs, int64_t incMs, int64_t movesToGo, int attackers, int64_t reserveMs,
                       int64_t moveOverheadMs) {
  // Clocks beyond a few decades mean nothing more; bounding them first keeps every step in range.
  const int64_t time = std::clamp<int64_t>(timeMs, 0, MAX_CLOCK_MS);
  const int64_t inc = std::clamp<int64_t>(incMs, 0, MAX_CLOCK_MS);
  if (time <= 1) return {1, 1};  // a fallen flag or nearly: move at once
  const int64_t overhead = std::clamp<int64_t>(reserveMs, MOVE_OVERHEAD_MS, MAX_CLOCK_MS);
  const int64_t moveOverhead = std::clamp<int64_t>(moveOverheadMs, MOVE_OVERHEAD_MS, MAX_CLOCK_MS);
  // Kept back: the overhead plus five increments, at most half the clock. A clock that has fallen
  // to the reserve gets more from each increment than a move spends, so the cushion comes back.
  const int64_t reserve = std::min(overhead + std::min(inc, MAX_CLOCK_MS / 8) * 5, time / 2);
  const int64_t available = time - reserve;
  const int64_t mtg = movesToGo > 0 ? std::min<int64_t>(movesToGo, 50) : 16 + std::clamp(attackers, 0, 16);
  // No single move takes more than a share of the clock: 80 % of it for the last move before the
  // control, a fifth when four or more moves remain.
  const int64_t cap = available * 8 / (10 * std::min<int64_t>(mtg, 4));
  // Each move costs the overhead beyond the usual answer's travel on top of the time searched.
  const int64_t perMove = available / mtg + inc * 3 / 4 - (moveOverhead - MOVE_OVERHEAD_MS);
  const int64_t optimum = std::max<int64_t>(1, std::min(perMove, cap));
  const int64_t maximum = std::max(optimum, std::min(optimum * 4, cap));
  return {optimum, maximum};
}

void LagEstimate::update(int64_t leftMs, int64_t incMs, int ply, int64_t lastElapsedMs, int64_t lastMaximumMs) {
  const int64_t left = std::clamp<int64_t>(leftMs, 0, MAX_CLOCK_MS), inc = std::clamp<int64_t>(incMs, 0, MAX_CLOCK_MS);
  if (havePrevious_ && ply == previousPly_ + 2) {
    const int64_t elapsed = std::clamp<int64_t>(lastElapsedMs, 0, MAX_CLOCK_MS);
    const int64_t lag = previousLeft_ + previousInc_ - left - elapsed;
    // A clock that does not fit (another game, a clock set by hand) teaches nothing.
    if (lag >= 0 && lag <= previousLeft_) {
      const int64_t stalled = lastMaximumMs > 0 ? std::max<int64_t>(elapsed - lastMaximumMs, 0) : 0;
      worstMs_ = std::max(std::max(lag, stalled), worstMs_ - worstMs_ / 8);
      usualMs_ += (lag - usualMs_) / 4;
    }
  }
  havePrevious_ = true;
  previousLeft_ = left;
  previousInc_ = inc;
  previousPly_ = ply;
}

int64_t LagEstimate::reserveMs() const { return std::max(MOVE_OVERHEAD_MS, worstMs_); }
int64_t LagEstimate::moveOverheadMs() const { return std::max(MOVE_OVERHEAD_MS, usualMs_); }

double timeStretch(double bestMoveChanges, int scoreDrop) {
  const double instability = 1.0 + 1.5 * std::clamp(bestMoveChanges, 0.0, 2.0);
  const double falling = std::clamp(1.0 + 0.004 * scoreDrop, 0.7, 1.6);
  return instability * falling;
}

bool worthAnotherIteration(int64_t elapsedMs, int64_t lastIterationMs, double budgetMs, int64_t maximumMs) {
  if (double(elapsedMs) > budgetMs) return false;
  return elapsedMs + 2 * std::max<int64_t>(lastIterationMs, 0) <= maximumMs;
}

}  // namespace xq
