// Search: iterative deepening with aspiration windows, principal-variation search, a shared
// transposition table and Lazy SMP helper threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eval.h"
#include "position.h"

namespace xq {

inline constexpr int MAX_PLY = 128;
inline constexpr int VALUE_INF = 32000;
inline constexpr int VALUE_MATE = 30000;
inline constexpr int VALUE_MATE_IN_MAX = VALUE_MATE - MAX_PLY;
// A win by the opponent's perpetual check: decisive, but reported in centipawns.
inline constexpr int VALUE_PERPETUAL = 10000;
inline constexpr int VALUE_DECISIVE = 9000;

struct TTEntry {
  uint64_t key;
  uint16_t move;
  int16_t score;
  int16_t eval;
  uint8_t depth;
  uint8_t genBound;
};

enum Bound : uint8_t { BOUND_NONE = 0, BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// The largest Hash the engine takes, in MB: half the machine's memory, at most 65536.
size_t maxHashMb();

class TranspositionTable {
 public:
  ~TranspositionTable();
  // Maps about mb megabytes (at most maxHashMb()), halving on failure; returns the size obtained (0 on
  // failure).
  size_t resize(size_t mb);
  void clear();
  void newSearch() { generation_ = uint8_t((generation_ + 4) & 0xFC); }
  TTEntry* probe(uint64_t key, bool& found);
  void prefetch(uint64_t key) const { __builtin_prefetch(&table_[size_t((unsigned __int128)key * buckets_ >> 64)]); }
  void store(TTEntry* e, uint64_t key, int score, int eval, int depth, Bound bound, Move move);
  size_t sizeMb() const { return mb_; }

 private:
  struct Bucket {
    TTEntry e[4];
  };
  void release();
  Bucket* table_ = nullptr;
  size_t bytes_ = 0;
  size_t buckets_ = 0;
  size_t mb_ = 0;
  uint8_t generation_ = 0;
};

struct Limits {
  int depth = MAX_PLY - 1;
  int64_t movetimeMs = 0;  // 0: no time limit
  // On a clock: the time after which no new iteration starts, stretched while the best move
  // changes or the score falls (movetimeMs stays the hard limit). 0: not on a clock.
  int64_t optimumMs = 0;
  uint64_t nodes = 0;  // 0: no node limit; otherwise the search stops after about this many nodes
  bool infinite = false;
  std::vector<Move> searchMoves;
  // When the "go" arrived: the time limits count from it (now when left unset).
  std::chrono::steady_clock::time_point start{};
};

struct RootMove {
  Move move = NO_MOVE;
  int score = -VALUE_INF;
  int previousScore = -VALUE_INF;
  int selDepth = 0;
  std::vector<Move> pv;
};

struct Worker;

// One search at a time; start() returns at once and the search runs on its own threads.
class Searcher {
 public:
  using Output = std::function<void(const std::string&)>;
  Searcher();
  ~Searcher();

  void setOutput(Output out) { out_ = std::move(out); }
  void setThreads(int n);
  size_t setHash(size_t mb) { return tt_.resize(mb); }
  void setMultiPv(int n) { multiPv_ = n; }
  void setEvaluator(const Evaluator* e) { eval_ = e; }
  void newGame();

  void start(const Position& root, const Limits& limits);
  // Counts the leaves below each root move to the given depth on the search thread, printing one
  // "<move>: <count>" line per move, then an empty line and "Nodes searched: <total>". A stop ends it
  // early with "info string perft stopped" instead of the total.
  void startPerft(const Position& root, int depth);
  void stop() { stop_.store(true, std::memory_order_relaxed); }
  // Waits for the running search to end (its bestmove is printed before this returns).
  void wait();
  bool running() const { return running_.load(); }
  // A perft is under way (it ends by itself; only "stop" cuts it short).
  bool runningPerft() const { return perft_.load(); }
  // Runs f while holding the lock that guards the end of a search: f sees running() settled.
  template <class F>
  void whileState(F f) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    f();
  }
  // Nodes searched by the last search (used by bench).
  uint64_t lastNodes() const { return lastNodes_; }
  // Milliseconds from the start of the last search to its bestmove.
  int64_t lastElapsedMs() const { return lastElapsedMs_; }
  // The time limit of the last search (0: none).
  int64_t lastMaximumMs() const { return lastMaximumMs_; }

  // Internals used by the worker threads.
  std::atomic<bool> stop_{false};
  TranspositionTable tt_;
  const Evaluator* eval_ = nullptr;
  int multiPv_ = 1;
  Limits limits_;
  std::chrono::steady_clock::time_point startTime_;
  std::vector<std::unique_ptr<Worker>> workers_;
  uint64_t totalNodes() const;
  // The score of the last search on a clock, from the side that moved then (the reference a
  // falling score is measured against); cleared by a new game.
  int lastClockScore_ = 0;
  Side lastClockSide_ = RED;
  bool lastClockScoreValid_ = false;
  void emit(const std::string& line) {
    if (out_) out_(line);
  }

 private:
  void mainThread();
  void perftThread(int depth);
  void finish();
  Output out_;
  int threads_ = 1;
  std::atomic<bool> running_{false};
  std::atomic<bool> perft_{false};
  std::mutex stateMutex_;
  std::thread thread_;
  std::vector<std::thread> helpers_;
  Position root_;
  uint64_t lastNodes_ = 0;
  int64_t lastElapsedMs_ = 0, lastMaximumMs_ = 0;
};

std::string formatScore(int score);

}  // namespace xq
