// A referee that plays our engine against another engine from balanced openings at a fixed time
// per move or on a clock, alternating colours, and prints the score, the Elo difference and its
// error margin.
//
//   xq_match <our engine> <opponent> [games=100] [movetime_ms=200] [concurrency=2] [--verbose]
//            [--clock BASE+INC] [--their-clock BASE+INC] [--deep-openings] [--max-plies N]
//
// With --clock (milliseconds, e.g. 10000+100) the referee keeps both clocks: each side gets
// "go wtime … btime … winc … binc …", the time from "go" to its bestmove is taken off its clock,
// the increment is added after the move, and a side whose clock runs out loses on time. The
// movetime argument is then unused. --grace MS forgives an overrun of up to MS (the flag falls
// below -MS; a clock left negative counts as 0); our own overruns are counted either way.
//
// --their-clock gives the opponent another clock (time odds); --clock is then ours alone.
//
// --ours NAME=VALUE and --theirs NAME=VALUE (repeatable) set options of one engine, e.g. the same
// build with EvalNetwork true against false.
//
// Openings: balanced two-ply openings, or with --deep-openings mainstream openings of 4-6 plies.
// The machine's load average (1 minute) is sampled during the match and printed at the end.
//
// The opponent is "fairy-stockfish", "sjaakii", or the path of another engine that speaks UCI
// with our coordinates (for example an older build of ours). The first engine may be one of the
// named ones too: "xq_match fairy-stockfish fairy-stockfish … --clock 20000+200 --their-clock
// 10000+100" measures what twice the time is worth to fairy-stockfish.
//
// Rules: a side without a legal move loses; 120 plies without a capture draw; the third
// occurrence of a position ends the game, lost by a side that gave check with every move since
// the first of those occurrences while the other did not, and drawn otherwise; 400 plies (or
// --max-plies) draw.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "position.h"
#include "process.h"

namespace {

const char* START_FEN = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

enum class Style { Ours, Fairy, Sjaak };

// Squares of engines that number ranks 1-10 instead of 0-9.
std::string toRanks1(const std::string& m) {
  auto sq = [](char f, int r) { return std::string(1, f) + std::to_string(r + 1); };
  return sq(m[0], m[1] - '0') + sq(m[2], m[3] - '0');
}
std::string fromRanks1(const std::string& m) {
  // letter, 1-2 digits, letter, 1-2 digits
  size_t i = 1;
  while (i < m.size() && std::isdigit(static_cast<unsigned char>(m[i]))) ++i;
  if (i >= m.size()) return "";
  int r1 = std::atoi(m.substr(1, i - 1).c_str()) - 1;
  size_t j = i + 1;
  while (j < m.size() && std::isdigit(static_cast<unsigned char>(m[j]))) ++j;
  int r2 = std::atoi(m.substr(i + 1, j - i - 1).c_str()) - 1;
  if (r1 < 0 || r1 > 9 || r2 < 0 || r2 > 9) return "";
  return std::string(1, m[0]) + char('0' + r1) + m[i] + char('0' + r2);
}

struct Engine {
  Style style;
  ChildProcess p;
  std::string name;
  std::vector<std::string> options;  // "Name=Value", sent after the usual ones
  Engine(Style s, const std::string& path, std::vector<std::string> opts = {})
      : style(s), p(path), options(std::move(opts)) {}

  bool init() {
    p.send("uci");
    bool ok = false;
    auto lines = p.readUntil("uciok", 10000, &ok);
    for (const auto& l : lines)
      if (l.rfind("id name ", 0) == 0) name = l.substr(8);
    if (!ok) return false;
    if (style != Style::Ours) p.send("setoption name UCI_Variant value xiangqi");
    if (style == Style::Sjaak) p.send("setoption name Ponder value false");
    p.send("setoption name Threads value 1");
    p.send("setoption name Hash value 64");
    for (const auto& o : options) {
      const size_t eq = o.find('=');
      p.send("setoption name " + o.substr(0, eq) + (eq == std::string::npos ? "" : " value " + o.substr(eq + 1)));
    }
    return ready();
  }
  bool ready() {
    p.send("isready");
    bool ok = false;
    p.readUntil("readyok", 20000, &ok);
    return ok;
  }
  void newGame() {
    p.send("ucinewgame");
    ready();
  }
  // The engine's move in our coordinates, or "" when it gave none within timeoutMs; *elapsedMs is
  // the time from "go" to the bestmove.
  std::string go(const std::string& fen, const std::vector<std::string>& moves, const std::string& goArgs,
                 int64_t timeoutMs, int64_t* elapsedMs) {
    std::string f = fen;
    if (style == Style::Sjaak)
      for (char& c : f) {
        if (c == ' ') break;
        if (c == 'n') c = 'h';
        else if (c == 'N') c = 'H';
        else if (c == 'b') c = 'e';
        else if (c == 'B') c = 'E';
      }
    std::string cmd = "position fen " + f;
    if (!moves.empty()) {
      cmd += " moves";
      for (const auto& m : moves) cmd += " " + (style == Style::Ours ? m : toRanks1(m));
    }
    p.send(cmd);
    const auto start = std::chrono::steady_clock::now();
    p.send("go " + goArgs);
    bool ok = false;
    auto lines = p.readUntil("bestmove", int(std::min<int64_t>(timeoutMs, 1 << 30)), &ok);
    *elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return "";
    std::istringstream in(lines.back());
    std::string word, mv;
    in >> word >> mv;
    if (style != Style::Ours) mv = fromRanks1(mv);
    return mv;
  }
};

struct Opening {
  std::vector<std::string> moves;
};

std::vector<Opening> openings() {
  const char* red[] = {"h2e2", "b2e2", "c3c4", "g3g4", "h0g2", "b0c2", "c0e2", "g0e2", "h2g2", "b2c2", "h2f2", "b2d2"};
  const char* black[] = {"h9g7", "b9c7", "h7e7", "b7e7", "c6c5", "g6g5", "c9e7", "g9e7", "h7h3"};
  std::vector<Opening> out;
  for (const char* r : red)
    for (const char* b : black) out.push_back(Opening{{r, b}});
  // Spread the choice over the whole cross product.
  std::vector<Opening> spread;
  for (size_t k = 0; k < out.size(); ++k) spread.push_back(out[(k * 37) % out.size()]);
  return spread;
}

// Mainstream openings of four to six plies, none of them known to favour a side.
std::vector<Opening> deepOpenings() {
  const char* lines[] = {
      "h2e2 h9g7 h0g2 i9h9",            // central cannon against screen horses
      "h2e2 h9g7 h0g2 i9h9 i0h0 b9c7",  // the same, both rooks out
      "h2e2 h9g7 h0g2 g6g5",            // screen horses with the seventh pawn
      "h2e2 h7e7 h0g2 h9g7",            // same-direction cannons
      "h2e2 b7e7 h0g2 b9c7",            // opposite-direction cannons
      "h2e2 b9c7 h0g2 b7a7 i0h0 a9b9",  // three-step tiger
      "h2e2 b7d7 h0g2 b9c7",            // central cannon against a palace-corner cannon
      "c3c4 b9c7 b0c2 h9g7",            // pawn opening
      "c3c4 c9e7 b0c2 h9g7",            // pawn opening against the elephant
      "g3g4 b9c7 h0g2 h9g7",            // pawn opening on the right
      "c0e2 h7e7 h0g2 h9g7",            // elephant opening against a central cannon
      "g0e2 c6c5 h0g2 b9c7",            // elephant opening against a pawn
      "h0g2 c6c5 g3g4 b9c7",            // horse opening
      "h0g2 b9c7 g3g4 h9g7",            // horse opening, both horses out
      "b2d2 h9g7 b0c2 i9h9",            // palace-corner cannon
      "b2d2 h7e7 b0c2 h9g7",            // palace-corner cannon against a central cannon
      "b2f2 h9g7 b0c2 b7e7",            // cross-palace cannon
      "h2e2 h9g7 h0g2 i9h9 i0h0 h7i7",  // central cannon against an edge cannon
  };
  std::vector<Opening> out;
  for (const char* l : lines) {
    Opening o;
    std::istringstream in(l);
    for (std::string m; in >> m;) o.moves.push_back(m);
    out.push_back(o);
  }
  return out;
}

// Samples the 1-minute load average while a match runs.
struct LoadSampler {
  std::vector<double> samples;
  std::mutex mu;
  void sample() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    if (!(in >> one)) return;
    std::lock_guard<std::mutex> lock(mu);
    samples.push_back(one);
  }
};

struct Game {
  int result = 0;  // +1 our engine won, 0 draw, -1 lost
  std::string reason;
  int plies = 0;
  std::vector<int64_t> ourMoveMs;  // the time each of our moves took
  int64_t ourClockLeftMs = 0;      // on a clock: what our engine had left at the end
  int64_t overtimeMs = 0;          // a loss on time: by how much the clock was overrun
  int ourOverruns = 0;             // our moves that ran past the clock (forgiven within the grace)
  int64_t ourLowestClockMs = INT64_MAX;  // on a clock: the least our engine had left after a move
  std::vector<std::string> moves;        // the game's moves, the opening's included
};

// A clock of BASE ms with INC ms added per move; base 0: fixed time per move.
struct Clock {
  int64_t baseMs = 0, incMs = 0;
  int64_t theirBaseMs = 0, theirIncMs = 0;  // the opponent's clock (the same as ours unless odds are given)
  int64_t graceMs = 0;  // a clock overrun by at most this much is forgiven (the flag falls below -grace)
  bool on() const { return baseMs > 0; }
};

int adjudicateRepetition(const std::vector<std::pair<uint64_t, bool>>& hist, const std::vector<xq::Side>& toMove,
                         xq::Side* loser) {
  size_t last = hist.size() - 1;
  std::vector<size_t> idx;
  for (size_t i = 0; i < hist.size(); ++i)
    if (hist[i].first == hist[last].first) idx.push_back(i);
  if (idx.size() < 3) return 0;
  size_t first = idx[idx.size() - 3];
  int moves[2] = {0, 0};
  bool allCheck[2] = {true, true};
  for (size_t i = first + 1; i <= last; ++i) {
    xq::Side mover = ~toMove[i];
    moves[mover]++;
    allCheck[mover] = allCheck[mover] && hist[i].second;
  }
  bool perpetual[2] = {moves[0] > 0 && allCheck[0], moves[1] > 0 && allCheck[1]};
  if (perpetual[0] != perpetual[1]) {
    *loser = perpetual[0] ? xq::RED : xq::BLACK;
    return 2;
  }
  return 1;
}

Game play(Engine& ours, Engine& theirs, bool oursIsRed, const Opening& op, int movetime, const Clock& clock,
          int maxPlies) {
  const xq::Side ourSide = oursIsRed ? xq::RED : xq::BLACK;
  int64_t left[2], inc[2];  // by side
  left[ourSide] = clock.baseMs, inc[ourSide] = clock.incMs;
  left[~ourSide] = clock.theirBaseMs, inc[~ourSide] = clock.theirIncMs;
  xq::Position pos;
  pos.setFen(START_FEN, nullptr);
  std::vector<std::string> moves;
  std::vector<std::pair<uint64_t, bool>> hist{{pos.key(), pos.inCheck()}};
  std::vector<xq::Side> toMove{pos.sideToMove()};
  auto apply = [&](const std::string& uci) {
    xq::MoveList legal;
    pos.generateLegal(legal);
    for (xq::Move m : legal)
      if (xq::moveToUci(m) == uci) {
        pos.makeMove(m);
        moves.push_back(uci);
        hist.push_back({pos.key(), pos.inCheck()});
        toMove.push_back(pos.sideToMove());
        return true;
      }
    return false;
  };
  for (const auto& m : op.moves)
    if (!apply(m)) {
      std::fprintf(stderr, "opening move %s is illegal\n", m.c_str());
      std::exit(2);
    }
  ours.newGame();
  theirs.newGame();
  Game g;
  auto ourResult = [&](xq::Side winner) { return (winner == xq::RED) == oursIsRed ? 1 : -1; };
  while (true) {
    xq::MoveList legal;
    pos.generateLegal(legal);
    if (legal.size == 0) {
      g.result = ourResult(~pos.sideToMove());
      g.reason = "mate";
      break;
    }
    if (pos.rule60() >= 120) {
      g.reason = "sixty-move rule";
      break;
    }
    xq::Side loser;
    int rep = adjudicateRepetition(hist, toMove, &loser);
    if (rep == 1) {
      g.reason = "repetition";
      break;
    }
    if (rep == 2) {
      g.result = ourResult(~loser);
      g.reason = "perpetual check";
      break;
    }
    if (int(moves.size()) >= maxPlies) {
      g.reason = "length";
      break;
    }
    bool oursToMove = (pos.sideToMove() == xq::RED) == oursIsRed;
    Engine& e = oursToMove ? ours : theirs;
    const xq::Side side = pos.sideToMove();
    std::string goArgs = "movetime " + std::to_string(movetime);
    int64_t timeout = int64_t(movetime) * 10 + 3000;
    if (clock.on()) {
      goArgs = "wtime " + std::to_string(left[xq::RED]) + " btime " + std::to_string(left[xq::BLACK]) + " winc " +
               std::to_string(inc[xq::RED]) + " binc " + std::to_string(inc[xq::BLACK]);
      timeout = left[side] + clock.graceMs + 1000;  // a late answer is waited for a little, then the flag has fallen anyway
    }
    int64_t elapsed = 0;
    std::string mv = e.go(START_FEN, moves, goArgs, timeout, &elapsed);
    if (oursToMove) g.ourMoveMs.push_back(elapsed);
    if (clock.on()) {
      left[side] -= elapsed;
      if (oursToMove && left[side] < 0) ++g.ourOverruns;
      if (oursToMove) g.ourLowestClockMs = std::min(g.ourLowestClockMs, left[side]);
      if (left[side] < -clock.graceMs) {
        g.result = oursToMove ? -1 : 1;
        g.reason = oursToMove ? "our engine lost on time" : "opponent lost on time";
        g.overtimeMs = -left[side];
        // An engine still thinking would answer into the next game: stop it and drop its answer.
        if (mv.empty()) {
          e.p.send("stop");
          e.ready();
        }
        break;
      }
      left[side] = std::max<int64_t>(left[side], 0) + inc[side];
    }
    if (mv.empty() || !apply(mv)) {
      g.result = oursToMove ? -1 : 1;
      g.reason = (oursToMove ? "our engine " : "opponent ") + std::string(mv.empty() ? "gave no move" : "played illegal " + mv);
      break;
    }
  }
  g.plies = int(moves.size());
  g.ourClockLeftMs = left[oursIsRed ? xq::RED : xq::BLACK];
  g.moves = moves;
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool verbose = false;
  Clock clock;
  bool theirClockGiven = false, deep = false;
  int maxPlies = 400;
  std::vector<std::string> ourOptions, theirOptions;
  auto parseClock = [](const std::string& c, int64_t* base, int64_t* inc) {
    size_t plus = c.find('+');
    *base = std::atoll(c.substr(0, plus).c_str());
    *inc = plus == std::string::npos ? 0 : std::max(0LL, std::atoll(c.substr(plus + 1).c_str()));
    return *base > 0;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--verbose") {
      verbose = true;
    } else if ((a == "--ours" || a == "--theirs") && i + 1 < argc) {
      (a == "--ours" ? ourOptions : theirOptions).push_back(argv[++i]);
    } else if (a == "--grace" && i + 1 < argc) {
      clock.graceMs = std::max(0LL, std::atoll(argv[++i]));
    } else if (a == "--deep-openings") {
      deep = true;
    } else if (a == "--max-plies" && i + 1 < argc) {
      maxPlies = std::max(1, std::atoi(argv[++i]));
    } else if ((a == "--clock" || a == "--their-clock") && i + 1 < argc) {
      const bool theirs = a == "--their-clock";
      theirClockGiven = theirClockGiven || theirs;
      if (!parseClock(argv[++i], theirs ? &clock.theirBaseMs : &clock.baseMs, theirs ? &clock.theirIncMs : &clock.incMs)) {
        std::fprintf(stderr, "--clock wants BASE+INC in milliseconds, e.g. 10000+100\n");
        return 2;
      }
    } else {
      args.push_back(a);
    }
  }
  if (args.size() < 2) {
    std::fprintf(stderr,
                 "usage: xq_match <our engine> <fairy-stockfish|sjaakii|engine path> [games] [movetime_ms] "
                 "[concurrency] [--verbose] [--clock BASE+INC] [--their-clock BASE+INC] [--grace MS] [--deep-openings] "
                 "[--max-plies N] [--ours NAME=VALUE] [--theirs NAME=VALUE]\n");
    return 2;
  }
  if (theirClockGiven && !clock.on()) {
    std::fprintf(stderr, "--their-clock needs --clock\n");
    return 2;
  }
  if (!theirClockGiven) clock.theirBaseMs = clock.baseMs, clock.theirIncMs = clock.incMs;
  std::string oursPath = args[0], opp = args[1];
  int games = args.size() > 2 ? std::atoi(args[2].c_str()) : 100;
  int movetime = args.size() > 3 ? std::atoi(args[3].c_str()) : 200;
  int concurrency = args.size() > 4 ? std::max(1, std::atoi(args[4].c_str())) : 2;
  // Either side may name a known engine; anything else is a path to an engine with our coordinates.
  auto engineOf = [](const std::string& name, Style* style, std::string* path) {
    *style = Style::Ours, *path = name;
    if (name == "fairy-stockfish") *style = Style::Fairy, *path = "/usr/games/fairy-stockfish";
    else if (name == "sjaakii") *style = Style::Sjaak, *path = "/usr/games/sjaakii";
  };
  Style oppStyle, ourStyle;
  std::string oppPath;
  engineOf(opp, &oppStyle, &oppPath);
  engineOf(args[0], &ourStyle, &oursPath);

  auto ops = deep ? deepOpenings() : openings();
  LoadSampler load;
  load.sample();
  std::atomic<bool> matchOver{false};
  std::thread sampler([&] {
    for (int tick = 1; !matchOver.load(); ++tick) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      if (tick % 40 == 0) load.sample();  // every 10 s
    }
  });
  std::atomic<int> next{0};
  std::mutex mu;
  int wins = 0, draws = 0, losses = 0;
  std::vector<double> results;
  std::vector<int64_t> ourMoveMs, ourClockLeft;
  int ourTimeLosses = 0, theirTimeLosses = 0, ourOverruns = 0;
  int64_t ourLowestClock = INT64_MAX;
  std::string oppName, ourName;
  std::map<std::string, int> reasons;
  auto worker = [&]() {
    Engine ours(ourStyle, oursPath, ourOptions), theirs(oppStyle, oppPath, theirOptions);
    if (!ours.init() || !theirs.init()) {
      std::lock_guard<std::mutex> lock(mu);
      std::fprintf(stderr, "an engine did not start\n");
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mu);
      ourName = ours.name;
      oppName = theirs.name;
    }
    while (true) {
      int i = next.fetch_add(1);
      if (i >= games) break;
      // Each opening is played twice, once with each colour.
      const Opening& op = ops[size_t(i / 2) % ops.size()];
      bool oursIsRed = i % 2 == 0;
      Game g = play(ours, theirs, oursIsRed, op, movetime, clock, maxPlies);
      std::lock_guard<std::mutex> lock(mu);
      ourMoveMs.insert(ourMoveMs.end(), g.ourMoveMs.begin(), g.ourMoveMs.end());
      ourClockLeft.push_back(g.ourClockLeftMs);
      ourTimeLosses += g.reason == "our engine lost on time";
      ourOverruns += g.ourOverruns;
      ourLowestClock = std::min(ourLowestClock, g.ourLowestClockMs);
      theirTimeLosses += g.reason == "opponent lost on time";
      if (g.result > 0) ++wins;
      else if (g.result < 0) ++losses;
      else ++draws;
      results.push_back(g.result > 0 ? 1.0 : g.result < 0 ? 0.0 : 0.5);
      ++reasons[std::string(g.result > 0 ? "won" : g.result < 0 ? "lost" : "drawn") + " by " + g.reason];
      const std::string overtime = g.overtimeMs ? " (" + std::to_string(g.overtimeMs) + " ms over)" : "";
      std::string opening;
      for (const auto& m : op.moves) opening += (opening.empty() ? "" : " ") + m;
      std::printf("game %3d (%s, ours %s): %s by %s%s after %d plies   [+%d =%d -%d]\n", i + 1, opening.c_str(), oursIsRed ? "red" : "black",
                  g.result > 0 ? "win" : g.result < 0 ? "loss" : "draw", g.reason.c_str(), overtime.c_str(), g.plies,
                  wins, draws, losses);
      // Printed with its game line, so that games played side by side are told apart.
      if (verbose) {
        std::string line = "moves:";
        for (const auto& m : g.moves) line += " " + m;
        std::printf("%s\n", line.c_str());
      }
      std::fflush(stdout);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < concurrency; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  load.sample();
  matchOver.store(true);
  sampler.join();

  int n = wins + draws + losses;
  if (n == 0) return 1;
  double mean = (wins + 0.5 * draws) / n;
  double var = 0;
  for (double r : results) var += (r - mean) * (r - mean);
  var /= n;
  double se = std::sqrt(var / n);
  auto elo = [](double s) {
    s = std::clamp(s, 1e-6, 1 - 1e-6);
    return -400.0 * std::log10(1.0 / s - 1.0);
  };
  double lo = elo(mean - 1.96 * se), hi = elo(mean + 1.96 * se);
  auto median = [](std::vector<int64_t> v) {
    if (v.empty()) return int64_t(0);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  if (clock.on())
    std::printf("\n%s vs %s, %d games on a clock of %lld ms + %lld ms per move (the opponent's: %lld ms + %lld ms)\n",
                ourName.c_str(), oppName.c_str(), n, (long long)clock.baseMs, (long long)clock.incMs,
                (long long)clock.theirBaseMs, (long long)clock.theirIncMs);
  else
    std::printf("\n%s vs %s, %d games at %d ms per move\n", ourName.c_str(), oppName.c_str(), n, movetime);
  std::printf("Score: +%d =%d -%d  (%.1f%%)\n", wins, draws, losses, 100.0 * mean);
  std::printf("Elo difference: %+.0f +/- %.0f (95%%: %+.0f to %+.0f)\n", elo(mean), (hi - lo) / 2, lo, hi);
  std::printf("Openings: %s; at most %d plies\n", deep ? "4-6 plies" : "2 plies", maxPlies);
  for (const auto& [why, count] : reasons) std::printf("  %3d %s\n", count, why.c_str());
  if (!load.samples.empty()) {
    double sum = 0;
    for (double v : load.samples) sum += v;
    std::printf("Load average (1 min) during the match: %.1f to %.1f, mean %.1f (%zu samples)\n",
                *std::min_element(load.samples.begin(), load.samples.end()),
                *std::max_element(load.samples.begin(), load.samples.end()), sum / double(load.samples.size()),
                load.samples.size());
  }
  std::printf("Our moves: median %lld ms, longest %lld ms\n", (long long)median(ourMoveMs),
              (long long)(ourMoveMs.empty() ? 0 : *std::max_element(ourMoveMs.begin(), ourMoveMs.end())));
  if (clock.on())
    std::printf("Losses on time: ours %d, opponent %d (grace %lld ms); our moves past the clock: %d; our clock at "
                "the end: median %lld ms; the least left after one of our moves: %lld ms\n",
                ourTimeLosses, theirTimeLosses, (long long)clock.graceMs, ourOverruns, (long long)median(ourClockLeft),
                (long long)ourLowestClock);
  return 0;
}
