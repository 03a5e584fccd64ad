// The engine's UCI protocol, spoken over pipes as the host speaks it.
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <unistd.h>

#include "eval.h"
#include "helpers.h"
#include "uci.h"

namespace {

struct Session {
  ChildProcess p{PIKAFISH_EXE};
  std::vector<std::string> go(const std::string& args, bool* found = nullptr) {
    p.send("go " + args);
    return p.readUntil("bestmove", 60000, found);
  }
  std::string bestmove(const std::vector<std::string>& lines) {
    for (const auto& l : lines)
      if (startsWith(l, "bestmove")) return words(l).size() > 1 ? words(l)[1] : "";
    return "";
  }
  void ready() {
    p.send("isready");
    bool found = false;
    p.readUntil("readyok", 20000, &found);
    ASSERT_TRUE(found);
  }
  ~Session() { EXPECT_EQ(p.readStderr(), "") << "the engine wrote to standard error"; }
};

bool isLegalIn(const std::string& fen, const std::vector<std::string>& moves, const std::string& uci) {
  xq::Position pos;
  if (!pos.setFen(fen, nullptr)) return false;
  for (const auto& m : moves) {
    xq::MoveList legal;
    pos.generateLegal(legal);
    bool played = false;
    for (xq::Move mv : legal)
      if (xq::moveToUci(mv) == m) pos.makeMove(mv), played = true;
    if (!played) return false;
  }
  xq::MoveList legal;
  pos.generateLegal(legal);
  for (xq::Move mv : legal)
    if (xq::moveToUci(mv) == uci) return true;
  return false;
}

}  // namespace

// Rule 1: options before "uci", the identification and option list, "readyok".
TEST(Protocol, SetoptionBeforeUciThenIdentification) {
  Session s;
  s.p.send("setoption name EvalFile value " + std::string(ENGINE_DATA_DIR) + "/pikafish.nnue");
  s.p.send("uci");
  bool found = false;
  auto lines = s.p.readUntil("uciok", 10000, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(countPrefix(lines, "id name "), 1);
  EXPECT_EQ(countPrefix(lines, "id author "), 1);
  for (const char* opt : {"Threads", "Hash", "MultiPV", "EvalFile"})
    EXPECT_EQ(countPrefix(lines, std::string("option name ") + opt + " type"), 1) << opt;
  EXPECT_EQ(countPrefix(lines, "info string EvalFile"), 1);
  s.ready();
}

// Rule 2: position with moves, go depth with movetime, searchmoves, perft.
TEST(Protocol, PositionMovesAndGoForms) {
  Session s;
  const std::string fen = kStartFen;
  s.p.send("position fen " + fen + " moves h2e2 h9g7");
  bool found = false;
  auto lines = s.go("depth 3 movetime 5000", &found);
  ASSERT_TRUE(found);
  EXPECT_TRUE(isLegalIn(fen, {"h2e2", "h9g7"}, s.bestmove(lines))) << s.bestmove(lines);
  s.p.send("position startpos moves b2e2");
  lines = s.go("depth 4 searchmoves h9g7 b9c7", &found);
  std::string bm = s.bestmove(lines);
  EXPECT_TRUE(bm == "h9g7" || bm == "b9c7") << bm;
  for (const auto& l : lines)
    if (startsWith(l, "info depth")) {
      auto w = words(l);
      auto pv = std::find(w.begin(), w.end(), "pv");
      ASSERT_NE(pv, w.end());
      EXPECT_TRUE(pv[1] == "h9g7" || pv[1] == "b9c7") << l;
    }
}

// Rule 3: one bestmove per go, also for a go during a search; stop while idle is silent; quit
// stops a running search, which answers, and the process ends.
TEST(Protocol, OneBestmovePerGoAndQuietStopAndQuit) {
  Session s;
  s.p.send("position startpos");
  // Each search is held to its own root move, so the answers show which search gave them.
  s.p.send("go depth 60 searchmoves h2e2");
  s.p.send("go depth 2 searchmoves b2e2");
  bool found = false;
  auto lines = s.p.readUntil("bestmove", 20000, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(s.bestmove(lines), "h2e2") << "the old search answers first";
  lines = s.p.readUntil("bestmove", 20000, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(s.bestmove(lines), "b2e2");
  s.p.send("stop");
  s.p.send("stop");
  auto extra = s.p.drain(300);
  EXPECT_EQ(countPrefix(extra, "bestmove"), 0);
  EXPECT_TRUE(extra.empty());
  s.p.send("go depth 60");
  s.p.readUntil("info depth 1 ", 10000, &found);
  ASSERT_TRUE(found);
  s.p.send("quit");
  int status = 0;
  ASSERT_TRUE(s.p.waitExit(5000, &status));
  EXPECT_TRUE(WIFEXITED(status));
  auto after = s.p.drain(100);
  EXPECT_EQ(countPrefix(after, "bestmove"), 1);
}

// Commands sent ahead of quit are all carried out and answered in order, then the process ends.
TEST(Protocol, QuitAnswersTheQueuedCommandsInOrder) {
  Session s;
  for (const char* c : {"uci", "isready", "position startpos", "go perft 1", "position startpos moves h2e2", "d",
                        "go depth 3", "position fen 4k4/9/9/9/9/9/9/9/4A4/3K5 w - - 0 1", "go depth 60", "quit"})
    s.p.send(c);
  int status = 0;
  ASSERT_TRUE(s.p.waitExit(10000, &status));
  EXPECT_TRUE(WIFEXITED(status));
  auto lines = s.p.drain(200);
  std::vector<std::string> answers;
  for (const auto& l : lines)
    if (l == "uciok" || l == "readyok" || startsWith(l, "Nodes searched") || startsWith(l, "info string fen") ||
        startsWith(l, "bestmove"))
      answers.push_back(l.substr(0, l.find(' ')));
  std::vector<std::string> want = {"uciok", "readyok", "Nodes", "info", "bestmove", "bestmove"};
  EXPECT_EQ(answers, want);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(startsWith(lines.back(), "bestmove "));
  EXPECT_TRUE(isLegalIn("4k4/9/9/9/9/9/9/9/4A4/3K5 w - - 0 1", {}, s.bestmove({lines.back()})));
  for (const auto& l : lines)
    if (startsWith(l, "Nodes searched")) EXPECT_EQ(l, "Nodes searched: 44");
}

// Rule 4: stop, quit and isready act during a search; other commands wait for it.
TEST(Protocol, InputThreadActsDuringSearch) {
  Session s;
  s.p.send("position startpos");
  s.p.send("go depth 60");
  bool found = false;
  s.p.readUntil("info depth 2 ", 10000, &found);
  ASSERT_TRUE(found);
  s.p.send("position fen 4k4/9/9/9/9/9/9/9/4A4/3K5 w - - 0 1");
  s.p.send("isready");
  auto lines = s.p.readUntil("readyok", 5000, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(countPrefix(lines, "bestmove"), 0) << "isready waited for the search";
  s.p.send("stop");
  lines = s.p.readUntil("bestmove", 5000, &found);
  ASSERT_TRUE(found);
  EXPECT_TRUE(isLegalIn(kStartFen, {}, s.bestmove(lines)));
  // The position sent during the search applies to the next go.
  lines = s.go("depth 2", &found);
  ASSERT_TRUE(found);
  EXPECT_TRUE(isLegalIn("4k4/9/9/9/9/9/9/9/4A4/3K5 w - - 0 1", {}, s.bestmove(lines)));
}

// Rule 5: info lines per PV line per completed depth, pv last, scores in range, mate in moves.
TEST(Protocol, InfoLinesAndScores) {
  Session s;
  s.p.send("setoption name MultiPV value 3");
  s.p.send("position startpos");
  bool found = false;
  auto lines = s.go("depth 6", &found);
  ASSERT_TRUE(found);
  std::map<int, std::set<int>> seen;
  for (const auto& l : lines) {
    if (!startsWith(l, "info ") || startsWith(l, "info string")) continue;
    EXPECT_EQ(l.find("bound"), std::string::npos) << l;
    auto w = words(l);
    std::vector<std::string> keys;
    for (size_t i = 1; i < w.size(); i += 2) {
      keys.push_back(w[i]);
      if (w[i] == "score") ++i;
      if (w[i] == "pv") break;
    }
    std::vector<std::string> want = {"depth", "seldepth", "multipv", "score", "nodes", "nps", "time", "pv"};
    EXPECT_EQ(keys, want) << l;
    int depth = std::stoi(w[2]), multipv = std::stoi(w[6]);
    EXPECT_EQ(w[7], "score");
    ASSERT_EQ(w[8], "cp") << l;
    int cp = std::stoi(w[9]);
    EXPECT_LT(std::abs(cp), 20000);
    EXPECT_TRUE(seen[depth].insert(multipv).second) << "duplicate line " << l;
  }
  ASSERT_EQ(seen.size(), 6u);
  for (auto& [d, pvs] : seen) EXPECT_EQ(pvs, (std::set<int>{1, 2, 3})) << "depth " << d;

  // Mated side: no legal move.
  s.p.send("setoption name MultiPV value 1");
  s.p.send("position fen 3k5/4R4/4R4/9/9/9/9/9/9/4K4 b - - 0 1");
  lines = s.go("depth 5", &found);
  ASSERT_TRUE(found);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "info depth 0 score mate 0"), lines.end());
  EXPECT_EQ(lines.back(), "bestmove (none)");
}

// Rule 6: searchmoves filtering, MultiPV clamped to the root moves, Threads and Hash clamped.
TEST(Protocol, SearchmovesMultipvThreadsHashClamps) {
  Session s;
  s.p.send("position startpos");
  bool found = false;
  // Illegal entries are dropped.
  auto lines = s.go("depth 3 searchmoves a0a5 e0e5 h0g2", &found);
  EXPECT_EQ(s.bestmove(lines), "h0g2");
  // Nothing legal left: all moves are searched.
  lines = s.go("depth 3 searchmoves a0a5 zz99", &found);
  EXPECT_TRUE(isLegalIn(kStartFen, {}, s.bestmove(lines)));
  // Two legal moves and MultiPV 5 gives two lines per depth.
  // A lone king on e1 against the king on d9: d1 would face it, so few moves are legal.
  xq::Position pos;
  ASSERT_TRUE(pos.setFen("3k5/9/9/9/9/9/9/9/4K4/9 w - - 0 1", nullptr));
  xq::MoveList legal;
  pos.generateLegal(legal);
  s.p.send("setoption name MultiPV value 5");
  s.p.send("position fen 3k5/9/9/9/9/9/9/9/4K4/9 w - - 0 1");
  lines = s.go("depth 3", &found);
  ASSERT_TRUE(found);
  std::set<std::string> multipvs;
  for (const auto& l : lines)
    if (startsWith(l, "info depth 3 ")) multipvs.insert(words(l)[6]);
  EXPECT_EQ(multipvs.size(), size_t(legal.size));
  // Threads beyond the machine and an unallocatable Hash are clamped; the engine still answers.
  s.p.send("setoption name Threads value 100000");
  s.p.send("setoption name MultiPV value 1");
  s.p.send("position startpos");
  lines = s.go("depth 4", &found);
  ASSERT_TRUE(found);
  EXPECT_TRUE(isLegalIn(kStartFen, {}, s.bestmove(lines)));
  s.p.send("setoption name Threads value 1");
  // Hash above the advertised maximum is clamped to it like any spin option, without a word.
  s.p.send("setoption name Hash value 65536");
  s.p.send("isready");
  lines = s.p.readUntil("readyok", 20000, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(countPrefix(lines, "info string Hash reduced to "), 0);
  s.p.send("setoption name Hash value 16");
  lines = s.go("depth 3", &found);
  EXPECT_TRUE(found);
}

// Rule 7: positions that cannot be searched.
TEST(Protocol, CriticalErrorForUnsearchablePositions) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/RNBAKABNR w - - 0 1", "nine ranks"},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNX w - - 0 1", "unknown letter"},
      {"position startpos moves h2e2 h2e2", "illegal move"},
      {"position startpos moves zz", "unreadable move"},
      {"position fen rnba1abnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", "missing king"},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/R8/RNBAKABNR w - - 0 1", "three rooks"},
      {"position fen 4k4/9/9/9/9/9/9/9/9/K8 w - - 0 1", "king outside its palace"},
      {"position fen 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "kings facing"},
      {"position fen 4k4/9/9/9/9/9/9/9/4R4/3K5 w - - 0 1", "side not to move in check"},
  };
  Session s;
  for (const auto& [cmd, what] : cases) {
    s.p.send(cmd);
    bool found = false;
    auto lines = s.go("depth 5", &found);
    ASSERT_TRUE(found) << what;
    ASSERT_EQ(lines.size(), 2u) << what;
    EXPECT_TRUE(startsWith(lines[0], "info string CRITICAL ERROR: ")) << what << ": " << lines[0];
    EXPECT_EQ(lines[1], "bestmove (none)") << what;
  }
  // A good position afterwards is searched again.
  s.p.send("position startpos");
  bool found = false;
  auto lines = s.go("depth 2", &found);
  EXPECT_TRUE(isLegalIn(kStartFen, {}, s.bestmove(lines)));
}

// Rule 8: movetime ends a deep search; the same input after ucinewgame gives the same output.
TEST(Protocol, MovetimeEndsSearchAndThreadsOneIsDeterministic) {
  Session s;
  s.p.send("position startpos");
  bool found = false;
  auto lines = s.go("depth 100 movetime 200", &found);
  ASSERT_TRUE(found);
  EXPECT_TRUE(isLegalIn(kStartFen, {}, s.bestmove(lines)));

  auto strip = [](const std::vector<std::string>& in) {
    std::vector<std::string> out;
    for (const auto& l : in) {
      auto w = words(l);
      std::string o;
      for (size_t i = 0; i < w.size(); ++i) {
        if ((w[i] == "nps" || w[i] == "time") && i + 1 < w.size()) {
          ++i;
          continue;
        }
        o += w[i] + " ";
      }
      out.push_back(o);
    }
    return out;
  };
  std::vector<std::string> runs[2];
  for (auto& run : runs) {
    s.p.send("ucinewgame");
    s.p.send("setoption name MultiPV value 2");
    s.p.send("position startpos moves h2e2 h9g7 h0g2");
    run = strip(s.go("depth 9", &found));
    ASSERT_TRUE(found);
    s.p.send("position startpos moves b2e2");
    auto more = strip(s.go("depth 8", &found));
    run.insert(run.end(), more.begin(), more.end());
  }
  EXPECT_EQ(runs[0], runs[1]);
}

// A corrupted, missing or foreign EvalFile (or a folder) falls back to the built-in parameters with an
// info string; the engine keeps playing.
TEST(Protocol, CorruptedEvalFileFallsBack) {
  std::ifstream in(std::string(ENGINE_DATA_DIR) + "/pikafish.nnue", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 100u);
  char dir[] = "/tmp/xqevalXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string corrupt = std::string(dir) + "/corrupt.nnue", foreign = std::string(dir) + "/foreign.nnue";
  bytes[bytes.size() / 2] ^= 0x5A;
  std::ofstream(corrupt, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  std::ofstream(foreign, std::ios::binary) << "not a parameter file at all";
  // A folder in place of the file once made the read throw and the engine abort.
  for (const std::string& path : {corrupt, foreign, std::string(dir) + "/missing.nnue", std::string(dir)}) {
    Session s;
    s.p.send("setoption name EvalFile value " + path);
    bool found = false;
    auto lines = s.p.readUntil("info string", 5000, &found);
    ASSERT_TRUE(found) << path;
    EXPECT_NE(lines.back().find("built-in"), std::string::npos) << lines.back();
    EXPECT_EQ(lines.back().find("CRITICAL"), std::string::npos);
    s.p.send("position startpos");
    lines = s.go("depth 4", &found);
    ASSERT_TRUE(found);
    EXPECT_TRUE(isLegalIn(kStartFen, {}, s.bestmove(lines)));
  }
  std::remove(corrupt.c_str());
  std::remove(foreign.c_str());
  rmdir(dir);
}

// 1,000 rounds of go and stop at random moments: exactly one bestmove per go.
TEST(Protocol, GoStopFuzz) {
  Session s;
  std::mt19937 rng(99);
  auto positions = randomPositions(20, 5, 0, 40);
  int gos = 0, bestmoves = 0;
  for (int round = 0; round < 1000; ++round) {
    switch (rng() % 6) {
      case 0: s.p.send("position fen " + positions[rng() % positions.size()]); break;
      case 1: s.p.send("stop"); break;
      case 2: s.p.send("isready"); break;
      default:
        s.p.send("go depth " + std::to_string(1 + rng() % 3));
        ++gos;
        break;
    }
    if (rng() % 4 == 0) s.p.send("stop");
    // Collect what has arrived so far without waiting.
    while (auto line = s.p.readLine(0)) bestmoves += startsWith(*line, "bestmove");
  }
  s.p.send("stop");
  // Read until every go has its bestmove (or nothing comes for 30 s), then make sure no extra
  // bestmove follows.
  while (bestmoves < gos) {
    auto line = s.p.readLine(30000);
    if (!line) break;
    bestmoves += startsWith(*line, "bestmove");
  }
  bestmoves += countPrefix(s.p.drain(300), "bestmove");
  EXPECT_EQ(bestmoves, gos);
}

// The end of input without "quit": queued commands still run, a running search answers, and the
// process ends.
TEST(Protocol, EndOfInputFinishesQueuedWork) {
  Session s;
  s.p.send("position startpos");
  s.p.send("go perft 2");
  s.p.send("go depth 60");
  s.p.closeInput();
  bool found = false;
  auto lines = s.p.readUntil("Nodes searched", 20000, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(lines.back(), "Nodes searched: 1920");
  lines = s.p.readUntil("bestmove", 20000, &found);
  ASSERT_TRUE(found);
  EXPECT_TRUE(isLegalIn(kStartFen, {}, s.bestmove(lines)));
  int status = 0;
  EXPECT_TRUE(s.p.waitExit(10000, &status));
}

// Kilobytes of memory the process holds (VmRSS), or -1.
static long residentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (startsWith(line, "VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

// Hash is capped where its option's range says (half the machine's memory, at most 65536 MB), and a
// new game clears even the largest table without touching its pages, so isready answers at once.
TEST(Protocol, HashIsCappedByItsRangeAndANewGameClearsWithoutTouchingTheTable) {
  Session s;
  s.p.send("uci");
  bool found = false;
  auto lines = s.p.readUntil("uciok", 10000, &found);
  ASSERT_TRUE(found);
  long long max = -1;
  for (const auto& l : lines)
    if (startsWith(l, "option name Hash ")) max = std::stoll(words(l).back());
  const long long physMb = sysconf(_SC_PHYS_PAGES) / 1024 * sysconf(_SC_PAGE_SIZE) / 1024;
  EXPECT_EQ(max, std::max(1LL, std::min(65536LL, physMb / 2)));

  s.p.send("position startpos");
  lines = s.go("depth 6", &found);
  ASSERT_TRUE(found);
  s.p.send("setoption name Hash value 4294967296");
  s.p.send("ucinewgame");
  s.p.send("isready");
  lines = s.p.readUntil("readyok", 60000, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(countPrefix(lines, "info string"), 0) << "the capped size could be mapped";
  EXPECT_LT(residentKb(s.p.pid()), 512 * 1024) << "clearing the table brought its pages in";
  lines = s.go("depth 5", &found);
  ASSERT_TRUE(found);
  EXPECT_TRUE(isLegalIn(kStartFen, {}, s.bestmove(lines)));
  s.p.send("ucinewgame");
  s.p.send("isready");
  s.p.readUntil("readyok", 60000, &found);
  EXPECT_TRUE(found);
  EXPECT_LT(residentKb(s.p.pid()), 512 * 1024);
}

// A perft runs on the search thread: isready is answered during it and stop ends it, without a total.
TEST(Protocol, PerftAnswersIsreadyAndStops) {
  Session s;
  s.p.send("position startpos");
  s.p.send("go perft 12");
  s.p.send("isready");
  bool found = false;
  auto lines = s.p.readUntil("readyok", 20000, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(countPrefix(lines, "Nodes searched"), 0);
  s.p.send("stop");
  lines = s.p.readUntil("info string perft stopped", 20000, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(countPrefix(lines, "Nodes searched"), 0);
  // The engine goes on as usual: a whole perft, then a search.
  uint64_t total = 0;
  auto divide = perftDivide(s.p, 3, &total);
  EXPECT_EQ(total, 79666u);
  EXPECT_EQ(divide.size(), 44u);
  lines = s.go("depth 3", &found);
  ASSERT_TRUE(found);
  EXPECT_TRUE(isLegalIn(kStartFen, {}, s.bestmove(lines)));
}

// Increments of any size and negative clocks give a search bounded by the clock, ending with its bestmove.
TEST(Protocol, ExtremeClocksStillGiveABoundedSearch) {
  Session s;
  const std::vector<std::string> cases = {
      "wtime 1000 winc 9223372036854775807",
      "wtime 400 btime 400 winc 9223372036854775807 binc 9223372036854775807 movestogo 9223372036854775807",
      "wtime -9223372036854775807 winc -9223372036854775807",
      "wtime 300 movestogo -5",
  };
  for (const auto& c : cases) {
    s.p.send("position startpos");
    bool found = false;
    auto lines = s.go(c, &found);
    ASSERT_TRUE(found) << c;
    EXPECT_TRUE(isLegalIn(kStartFen, {}, s.bestmove(lines))) << c;
  }
}

// The budget never exceeds the clock, whatever the clock situation: optimum and maximum are at
// least 1 ms, the optimum is at most the maximum, and the maximum fits in the remaining time.
TEST(Clock, BudgetStaysWithinTheClock) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  const std::vector<int64_t> times = {kMin, -1000, 0, 1, 2, 5, 31, 100, 250, 1000, 10000, 60000, 3600000, xq::MAX_CLOCK_MS, kMax};
  const std::vector<int64_t> incs = {kMin, 0, 100, 2000, 10000, kMax};
  const std::vector<int64_t> mtgs = {kMin, 0, 1, 2, 3, 40, kMax};
  for (int64_t time : times)
    for (int64_t inc : incs)
      for (int64_t mtg : mtgs)
        for (int attackers : {-3, 0, 8, 16, 99})
          for (int64_t overhead : {kMin, int64_t(0), xq::MOVE_OVERHEAD_MS, int64_t(400), int64_t(5000), kMax})
            for (int64_t usual : {kMin, xq::MOVE_OVERHEAD_MS, int64_t(400), kMax}) {
              const xq::TimeBudget b = xq::clockBudget(time, inc, mtg, attackers, overhead, usual);
              const int64_t clock = std::clamp<int64_t>(time, 0, xq::MAX_CLOCK_MS);
              SCOPED_TRACE(testing::Message() << time << " " << inc << " " << mtg << " " << attackers << " " << overhead
                                              << " " << usual);
              EXPECT_GE(b.optimumMs, 1);
              EXPECT_LE(b.optimumMs, b.maximumMs);
              EXPECT_LE(b.maximumMs, std::max<int64_t>(1, clock));
              // Beyond the smallest clocks the overhead (the referee's margin at least) is kept back too.
              const int64_t kept = std::clamp<int64_t>(overhead, xq::MOVE_OVERHEAD_MS, xq::MAX_CLOCK_MS);
              if (clock >= 4 * kept) EXPECT_LE(b.maximumMs, clock - kept);
            }
}

// How the budget follows the clock situation.
TEST(Clock, BudgetFollowsTimeIncrementAndPhase) {
  struct Case {
    int64_t time, inc, mtg;
    int attackers;
    int64_t optimum, maximum;
    int64_t reserve = xq::MOVE_OVERHEAD_MS, usual = xq::MOVE_OVERHEAD_MS;
  };
  const std::vector<Case> cases = {
      {10000, 100, 0, 16, 9470 / 32 + 75, (9470 / 32 + 75) * 4},  // start of a 10 s + 0.1 s game (530 ms kept back)
      {10000, 100, 0, 0, 9470 / 16 + 75, 9470 * 8 / 40},         // bare endgame: fewer moves left, a fifth at most
      {60000, 0, 1, 16, 59970 * 8 / 10, 59970 * 8 / 10},          // last move before the control
      {60000, 0, 2, 16, 29985, 59970 * 8 / 20},                   // two moves left: 40 % at most
      {150, 100, 0, 16, 75 * 8 / 40, 75 * 8 / 40},                // half kept back; the increment is not spent ahead
      {1000, 100, 0, 16, 500 / 32 + 75, 500 * 8 / 40},            // a low clock keeps half as its cushion...
      {1100, 100, 0, 16, 570 / 32 + 75, 570 * 8 / 40},            // ...and spends less than the increment
      {0, 5000, 0, 16, 1, 1},                                    // a fallen flag: move at once
      // 330 ms lost on every move beyond our own measure: kept back, and 300 ms more taken off each move.
      {10000, 100, 0, 16, 9170 / 32 + 75 - 300, (9170 / 32 + 75 - 300) * 4, 330, 330},
      // A stall of 800 ms once, the usual cost 30 ms: kept back, but the moves are not starved for it.
      {10000, 100, 0, 16, 8700 / 32 + 75, (8700 / 32 + 75) * 4, 800},
      {1000, 100, 0, 16, 1, 4, 2000, 2000},  // more lost per move than the clock holds: the shortest search
  };
  for (const auto& c : cases) {
    const xq::TimeBudget b = xq::clockBudget(c.time, c.inc, c.mtg, c.attackers, c.reserve, c.usual);
    EXPECT_EQ(b.optimumMs, std::min(c.optimum, c.maximum)) << c.time << " " << c.inc << " " << c.mtg;
    EXPECT_EQ(b.maximumMs, c.maximum) << c.time << " " << c.inc << " " << c.mtg;
  }
}

// The overhead learned from the clocks a referee reports: what a move cost beyond our own measure,
// and our own searches that answered after their maximum.
TEST(Clock, LagIsLearnedFromTheClocks) {
  xq::LagEstimate lag;
  EXPECT_EQ(lag.reserveMs(), xq::MOVE_OVERHEAD_MS);
  EXPECT_EQ(lag.moveOverheadMs(), xq::MOVE_OVERHEAD_MS);
  lag.update(10000, 100, 10, 0);
  lag.update(9800, 100, 12, 250);  // charged 300 ms for a move we measured at 250: 50 ms lag
  EXPECT_EQ(lag.reserveMs(), 50);
  EXPECT_EQ(lag.moveOverheadMs(), xq::MOVE_OVERHEAD_MS);  // the usual cost rises by a quarter: 12
  lag.update(9500, 100, 14, 150);  // charged 400 for 150: a stall of 250 ms counts at once
  EXPECT_EQ(lag.reserveMs(), 250);
  EXPECT_EQ(lag.moveOverheadMs(), 71);
  lag.update(9400, 100, 16, 200);  // charged exactly what we measured: both fall slowly
  EXPECT_EQ(lag.reserveMs(), 219);
  EXPECT_EQ(lag.moveOverheadMs(), 54);
  lag.update(5000, 100, 20, 100);  // not our next move (a ply skipped): nothing learned
  lag.update(20000, 100, 22, 100);  // a clock that grew (another game): nothing learned
  EXPECT_EQ(lag.reserveMs(), 219);
  EXPECT_EQ(lag.moveOverheadMs(), 54);
  lag.update(19500, 100, 24, 100);  // charged 600 for 100
  EXPECT_EQ(lag.reserveMs(), 500);
  EXPECT_EQ(lag.moveOverheadMs(), 165);
  lag.update(18660, 100, 26, 900, 200);  // our search answered 700 ms after its maximum of 200
  EXPECT_EQ(lag.reserveMs(), 700);
  EXPECT_EQ(lag.moveOverheadMs(), 134);  // the 40 ms lag of that move
  lag.reset();
  EXPECT_EQ(lag.reserveMs(), xq::MOVE_OVERHEAD_MS);
  EXPECT_EQ(lag.moveOverheadMs(), xq::MOVE_OVERHEAD_MS);
}

// More time when the best move changes or the score falls, less when it rises.
TEST(Clock, StretchGrowsWithInstabilityAndFallingScore) {
  EXPECT_DOUBLE_EQ(xq::timeStretch(0, 0), 1.0);
  EXPECT_GT(xq::timeStretch(1, 0), xq::timeStretch(0.5, 0));
  EXPECT_GT(xq::timeStretch(0, 100), 1.0);
  EXPECT_LT(xq::timeStretch(0, -100), 1.0);
  EXPECT_LE(xq::timeStretch(1e9, 1000000), 4.0 * 1.6);
  EXPECT_GE(xq::timeStretch(-5, -1000000), 0.7);
}

// No iteration starts past the budget, nor one that would run into the maximum (it takes about
// twice the last one) and be cut short.
TEST(Clock, NoIterationStartsThatCannotEnd) {
  struct Case {
    int64_t elapsed, lastIteration;
    double budget;
    int64_t maximum;
    bool want;
  };
  const Case cases[] = {
      {100, 50, 300, 1200, true},     // early in the move
      {301, 50, 300, 1200, false},    // past the budget
      {400, 300, 450, 1200, true},    // 400 + 600 fits under the maximum
      {400, 450, 450, 1200, false},   // 400 + 900 does not: the next iteration would be cut short
      {0, 0, 0, 1, true},             // nothing searched yet
      {50, -10, 100, 60, true},       // a clock that went backwards counts no iteration time
  };
  for (const auto& c : cases)
    EXPECT_EQ(xq::worthAnotherIteration(c.elapsed, c.lastIteration, c.budget, c.maximum), c.want)
        << c.elapsed << " " << c.lastIteration << " " << c.budget << " " << c.maximum;
}

// "go nodes N" ends the search after N nodes (one thread: the same search every time). Stopped inside
// an iteration, the engine plays the move that this deeper iteration has found better, not the
// last completed iteration's: found where the best move changes from one depth to the next, the
// search is stopped just before the changing iteration ends, and just after it began.
TEST(Protocol, AnUnfinishedIterationPlaysTheMoveItFoundBetter) {
  const std::vector<std::string> fens = {
      "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
      "r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKAB1R w - - 0 1",
  };
  int checked = 0;
  for (const auto& fen : fens) {
    struct Iteration {
      int depth;
      long long nodes;
      std::string move;
    };
    std::vector<Iteration> its;
    {
      Session s;
      s.p.send("position fen " + fen);
      bool found = false;
      for (const auto& l : s.go("depth 10", &found)) {
        auto w = words(l);
        if (!startsWith(l, "info depth ")) continue;
        auto n = std::find(w.begin(), w.end(), "nodes");
        auto pv = std::find(w.begin(), w.end(), "pv");
        ASSERT_TRUE(n != w.end() && pv + 1 < w.end()) << l;
        its.push_back({std::stoi(w[2]), std::stoll(n[1]), pv[1]});
      }
      ASSERT_TRUE(found);
    }
    for (size_t i = 1; i < its.size(); ++i) {
      if (its[i].depth < 4 || its[i].move == its[i - 1].move) continue;
      auto limited = [&](long long nodes, int* deepest) {
        Session s;
        s.p.send("position fen " + fen);
        bool found = false;
        auto lines = s.go("nodes " + std::to_string(nodes), &found);
        EXPECT_TRUE(found);
        *deepest = 0;
        for (const auto& l : lines)
          if (startsWith(l, "info depth ")) *deepest = std::stoi(words(l)[2]);
        return s.bestmove(lines);
      };
      int deepest = 0;
      EXPECT_EQ(limited(its[i].nodes - 1, &deepest), its[i].move) << fen << " depth " << its[i].depth;
      EXPECT_EQ(deepest, its[i - 1].depth) << "the changing iteration was not complete";
      EXPECT_EQ(limited(its[i - 1].nodes + 1, &deepest), its[i - 1].move) << fen << " depth " << its[i].depth;
      ++checked;
      break;
    }
  }
  EXPECT_GT(checked, 0) << "no position changed its best move between depths";
}

// A parameter file with a forged checksum and values the evaluation cannot add is refused with the
// usual info string; the engine searches normally with its built-in parameters.
TEST(Protocol, EvalFileWithValuesOutOfRangeFallsBack) {
  char dir[] = "/tmp/xqrangeXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/extreme.nnue";
  auto params = xq::defaultParams();
  for (auto& v : params) v = std::numeric_limits<int32_t>::max();
  auto bytes = xq::encodeParams(params);  // a valid checksum over the extreme values
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Session s;
  s.p.send("setoption name EvalFile value " + path);
  bool found = false;
  auto lines = s.p.readUntil("info string", 5000, &found);
  ASSERT_TRUE(found);
  EXPECT_NE(lines.back().find("outside"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("built-in"), std::string::npos) << lines.back();
  s.p.send("position startpos");
  lines = s.go("depth 8", &found);
  ASSERT_TRUE(found);
  EXPECT_NE(countPrefix(lines, "info depth 8 "), 0);
  std::remove(path.c_str());
  rmdir(dir);
}
