#include "bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "eval.h"
#include "position.h"
#include "search.h"

namespace xq {

const std::vector<std::string>& benchPositions() {
  static const std::vector<std::string> fens = {
#include "bench_positions.inc"
  };
  return fens;
}

using Clock = std::chrono::steady_clock;
static double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Searches one position to a fixed depth on the calling thread's behalf; returns nodes and time.
static void searchFixed(Searcher& s, const Evaluator& e, const std::string& fen, int depth, uint64_t* nodes, double* ms) {
  Position pos;
  pos.setEvaluator(&e);
  pos.setFen(fen, nullptr);
  Limits limits;
  limits.depth = depth;
  auto t0 = Clock::now();
  s.start(pos, limits);
  s.wait();
  *ms = msSince(t0);
  *nodes = s.lastNodes();
}

// Reads an EvalFile for a benchmark: its parameters and, when it holds one, its network (which then
// evaluates). Without a path the built-in parameters evaluate.
static bool loadEvaluator(Evaluator& e, int argc, char** argv, int index) {
  if (argc <= index) return true;
  EvalFile file;
  std::string error;
  if (!readEvalFile(argv[index], &file, &error)) {
    std::printf("%s: %s\n", argv[index], error.c_str());
    return false;
  }
  e.set(file.params);
  e.setNetwork(file.network);
  std::printf("evaluation: %s\n", file.network ? (file.network->description + (e.simd() ? " (AVX2)" : " (scalar)")).c_str()
                                                : "hand-tuned");
  return true;
}

int runBench(int argc, char** argv) {
  int depth = argc >= 1 ? std::atoi(argv[0]) : 10;
  if (depth < 1) depth = 10;
  Evaluator e;
  if (!loadEvaluator(e, argc, argv, 1)) return 1;
  Searcher s;
  s.setEvaluator(&e);
  s.setHash(16);
  s.setOutput(nullptr);
  uint64_t total = 0;
  double totalMs = 0;
  int i = 0;
  for (const std::string& fen : benchPositions()) {
    s.newGame();
    uint64_t n;
    double ms;
    searchFixed(s, e, fen, depth, &n, &ms);
    total += n;
    totalMs += ms;
    std::printf("position %2d: %10llu nodes %8.0f ms\n", ++i, static_cast<unsigned long long>(n), ms);
  }
  std::printf("\nbench depth %d, %zu positions\n", depth, benchPositions().size());
  std::printf("Total time (ms) : %.0f\n", totalMs);
  std::printf("Nodes searched  : %llu\n", static_cast<unsigned long long>(total));
  std::printf("Nodes/second    : %.0f\n", totalMs > 0 ? double(total) * 1000.0 / totalMs : 0.0);
  std::fflush(stdout);
  return 0;
}

int runPerftSpeed(int argc, char** argv) {
  int depth = argc >= 1 ? std::atoi(argv[0]) : 5;
  std::string fen = argc >= 2 ? argv[1] : "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
  Position pos;
  std::string err;
  if (!pos.setFen(fen, &err)) {
    std::printf("bad fen: %s\n", err.c_str());
    return 1;
  }
  auto t0 = Clock::now();
  uint64_t n = pos.perft(depth);
  double ms = msSince(t0);
  std::printf("perft %d nodes %llu time %.0f ms nps %.0f\n", depth, static_cast<unsigned long long>(n), ms,
              ms > 0 ? double(n) * 1000.0 / ms : 0.0);
  std::fflush(stdout);
  return 0;
}

int runTimeToDepth(int argc, char** argv) {
  int threads = argc >= 1 ? std::max(1, std::atoi(argv[0])) : 1;
  int limit = argc >= 2 ? std::atoi(argv[1]) : 0;  // number of positions (0 = all)
  struct Config { int depth, multiPv; };
  const Config configs[] = {{12, 1}, {14, 2}, {18, 3}};
  Evaluator e;
  if (!loadEvaluator(e, argc, argv, 2)) return 1;
  for (const Config& c : configs) {
    Searcher s;
    s.setEvaluator(&e);
    s.setHash(256);
    s.setThreads(threads);
    s.setMultiPv(c.multiPv);
    s.setOutput(nullptr);
    std::vector<double> times;
    int i = 0;
    for (const std::string& fen : benchPositions()) {
      if (limit && i >= limit) break;
      s.newGame();
      uint64_t n;
      double ms;
      searchFixed(s, e, fen, c.depth, &n, &ms);
      times.push_back(ms);
      std::printf("depth %d multipv %d position %2d: %8.0f ms %10llu nodes\n", c.depth, c.multiPv, ++i, ms,
                  static_cast<unsigned long long>(n));
      std::fflush(stdout);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                      : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    double sum = 0;
    for (double t : times) sum += t;
    std::printf("time to depth %d (MultiPV %d, Threads %d): median %.0f ms, mean %.0f ms, max %.0f ms\n", c.depth, c.multiPv,
                threads, median, sum / double(times.size()), sorted.back());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace xq
