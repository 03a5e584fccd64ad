/*
 * Turns lines of standard input into engine actions. run() reads and queues them with their
 * arrival time, and commandLoop() takes them one by one to execute(). Everything that changes the
 * position, the options or the evaluator waits for the running search first, while lines from the
 * search come back through print(). A position that could not be set up leaves its reason in
 * positionError_, which a later "go" reports instead of searching. When the input ends, the queue
 * is drained before the process exits.
 */
#include "uci.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace xq {

static const char* START_FEN = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

int hardwareThreads() {
  unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency() may give 0 when the count is unknown. The result, 1 to 1024, is both
  // the advertised maximum of Threads and the bound setOption() clamps to.
  return n == 0 ? 1 : int(std::min(n, 1024u));
}

static std::string lower(std::string s) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
  // for bytes above 127.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Stripping "\r" as well lets input with CRLF line ends work. Text made of blanks alone gives an
// empty string.
static std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The start position is set here so that "go", "d" and "eval" work before any "position" command.
// The search writes through print() too, so its lines share the output lock.
UciEngine::UciEngine() {
  evaluator_.useNetwork(DEFAULT_USE_NETWORK);
  searcher_.setEvaluator(&evaluator_);
  searcher_.setOutput([this](const std::string& l) { print(l); });
  pos_.setEvaluator(&evaluator_);
  pos_.setFen(START_FEN, nullptr);
}

// Several threads print; the lock keeps each line whole. The flush is needed because stdout into a
// pipe is buffered, and a GUI would otherwise wait for an answer already written.
void UciEngine::print(const std::string& line) {
  std::lock_guard<std::mutex> lock(outMutex_);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int UciEngine::run() {
  std::thread worker([this] { commandLoop(); });
  std::string line;
  auto enqueue = [this](std::string l) {
    // Taken before the lock, so that time spent waiting for the queue counts against the move as
    // well.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(Command{std::move(l), now});
    queueCv_.notify_one();
  };
  while (std::getline(std::cin, line)) {
    line = trim(line);
    if (line.empty()) continue;
    std::string cmd = line.substr(0, line.find(' '));
    if (cmd == "quit") break;
    if (cmd == "stop") {
      // Stops the running search at once; queued behind a pending "go" it stops that one too.
      searcher_.stop();
      enqueue(line);
      continue;
    }
    if (cmd == "isready") {
      // During a search the answer comes at once; otherwise after the commands queued before it.
      bool answered = false;
      // Under this lock the search cannot end between the test and the answer. When none is
      // running, "isready" goes through the queue instead, because execute() may still have to
      // load the parameter file.
      searcher_.whileState([&] {
        if (searcher_.running()) {
          print("readyok");
          answered = true;
        }
      });
      if (answered) continue;
    }
    enqueue(line);
  }
  // "quit" or the end of input: the commands queued before it still run and answer in order (a
  // running search is stopped and answers; a perft ends by itself), then the process ends at once.
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    inputClosed_ = true;
    queueCv_.notify_one();
  }
  // The order matters: the join lets the last queued "go" start its search, the stop then ends it,
  // and the wait lets its bestmove be printed. Stopping before the join would miss a search
  // started later.
  worker.join();
  if (!searcher_.runningPerft()) searcher_.stop();
  searcher_.wait();
  std::fflush(stdout);
  // _Exit runs no destructors and need not flush stdio, hence the flush just before.
  std::_Exit(0);
}

void UciEngine::commandLoop() {
  while (true) {
    Command c;
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      // The predicate covers spurious wake-ups and a notification sent before this thread began to
      // wait.
      queueCv_.wait(lock, [this] { return !queue_.empty() || inputClosed_; });
      // An empty queue here means the input is closed, so commands read before "quit" have been
      // run by now.
      if (queue_.empty()) return;
      // Without this, "go infinite" followed by "position" and the end of input would hang: the
      // second command waits for a search that nothing would stop any more.
      if (inputClosed_ && !searcher_.runningPerft()) searcher_.stop();
      c = std::move(queue_.front());
      queue_.pop_front();
    }
    // The queue lock is released by now, so the input thread keeps reading while the command runs.
    received_ = c.received;
    execute(c.line);
  }
}

void UciEngine::execute(const std::string& rawLine) {
  std::string line = trim(rawLine);
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  if (cmd == "uci") {
    print(std::string("id name ") + ENGINE_NAME);
    print(std::string("id author ") + ENGINE_AUTHOR);
    print("option name Threads type spin default 1 min 1 max " + std::to_string(hardwareThreads()));
    print("option name Hash type spin default 16 min 1 max " + std::to_string(maxHashMb()));
    print("option name MultiPV type spin default 1 min 1 max 128");
    print("option name EvalFile type string default pikafish.nnue");
    print(std::string("option name EvalNetwork type check default ") + (DEFAULT_USE_NETWORK ? "true" : "false"));
    print("uciok");
  } else if (cmd == "isready") {
    // Loading before "readyok" keeps the file's reading time off the clock of the first "go".
    loadDefaultEvalFile();
    print("readyok");
  } else if (cmd == "setoption") {
    searcher_.wait();
    setOption(line);
  } else if (cmd == "ucinewgame") {
    searcher_.wait();
    searcher_.newGame();
    // Forgets the last clock, so that the first "go" of the new game is not measured against the
    // old one.
    lag_.reset();
  } else if (cmd == "position") {
    searcher_.wait();
    setPosition(line);
  } else if (cmd == "go") {
    // A new go ends a running search; a perft ends by itself and is waited for.
    if (searcher_.running() && !searcher_.runningPerft()) searcher_.stop();
    searcher_.wait();
    go(line);
  } else if (cmd == "stop") {
    searcher_.stop();
  } else if (cmd == "d") {
    searcher_.wait();
    print("info string fen " + pos_.fen());
  } else if (cmd == "eval") {
    searcher_.wait();
    loadDefaultEvalFile();
    if (positionError_.empty()) print("info string eval " + std::to_string(evaluator_.evaluate(pos_)));
  }
  // Unknown commands are ignored, as UCI asks.
}

void UciEngine::setOption(const std::string& line) {
  // setoption name <name words> [value <value words>]
  // The line arrives trimmed: the blank added here lets an empty value end in " value ".
  std::string rest = line.substr(std::string("setoption").size()) + ' ';
  std::string name, value;
  size_t n = rest.find(" name ");
  if (n == std::string::npos) return;
  // For "setoption name Hash value 64", rest is " name Hash value 64 ": n is 0, the name starts at
  // 6, v is 10 and the value starts at 17. The search begins at the blank that closes " name ".
  size_t v = rest.find(" value ", n + 5);
  if (v == std::string::npos) {
    name = trim(rest.substr(n + 6));
  } else {
    name = trim(rest.substr(n + 6, v - (n + 6)));
    value = trim(rest.substr(v + 7));
  }
  std::string key = lower(name);
  // Accepts the value only if all of it is a number: "64MB", an empty value or one too large for
  // long long returns false and leaves the option as it was. A number out of range is clamped, so
  // Hash 0 becomes 1. x may be read only after a true result.
  auto number = [&](long long lo, long long hi, long long* out) {
    try {
      size_t used = 0;
      long long x = std::stoll(value, &used);
      if (used != value.size()) return false;
      *out = std::clamp(x, lo, hi);
      return true;
    } catch (...) {
      return false;
    }
  };
  long long x;
  if (key == "threads") {
    if (number(1, hardwareThreads(), &x)) {
      searcher_.setThreads(int(x));
    }
  } else if (key == "hash") {
    if (number(1, (long long)maxHashMb(), &x)) {
      size_t got = searcher_.setHash(size_t(x));
      // 0 means that nothing could be allocated; the second try asks for the smallest table.
      if (got == 0) got = searcher_.setHash(1);
      if (got < size_t(x)) print("info string Hash reduced to " + std::to_string(got) + " MB (could not allocate " + std::to_string(x) + " MB)");
    }
  } else if (key == "multipv") {
    if (number(1, 128, &x)) {
      searcher_.setMultiPv(int(x));
    }
  } else if (key == "evalfile") {
    // Set even if the load fails, so that loadDefaultEvalFile() does not later replace the user's
    // choice.
    evalFileChosen_ = true;
    loadEvalFile(value);
  } else if (key == "evalnetwork") {
    const std::string v = lower(value);
    if (v == "true" || v == "false") {
      evaluator_.useNetwork(v == "true");
      // Static scores kept in the table came from the other evaluation.
      searcher_.newGame();
    }
  }
}

// Parameters and network are replaced together on both paths, so no network of an earlier file
// survives a failed load. newGame() follows because scores kept from the old evaluation no longer
// fit.
void UciEngine::loadEvalFile(const std::string& path) {
  std::string error;
  EvalFile file;
  if (readEvalFile(path, &file, &error)) {
    evaluator_.set(file.params);
    evaluator_.setNetwork(file.network);
    pos_.setEvaluator(&evaluator_);
    searcher_.newGame();
    std::string what = "parameters only";
    if (file.network)
      what = "network " + file.network->description + (evaluator_.networkActive() ? ", in use" : ", not in use (EvalNetwork false)") +
             (evaluator_.simd() ? ", AVX2" : ", scalar");
    print("info string EvalFile " + path + " loaded (" + what + ")");
    return;
  }
  evaluator_.set(defaultParams());
  evaluator_.setNetwork(nullptr);
  pos_.setEvaluator(&evaluator_);
  searcher_.newGame();
  print("info string EvalFile " + path + " not used (" + error + "); using the built-in parameters");
}

void UciEngine::loadDefaultEvalFile() {
  if (evalFileChosen_) return;
  // Set before looking, so a missing file is reported once and not again at each "isready", "go"
  // or "eval".
  evalFileChosen_ = true;
  std::vector<std::string> candidates;
  char exe[4096];
  // readlink() adds no terminating zero; the string is therefore built from the returned length.
  // If it fails, only the working folder is tried.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    const std::string path(exe, size_t(n));
    candidates.push_back(path.substr(0, path.rfind('/') + 1) + DEFAULT_EVAL_FILE);
  }
  candidates.push_back(DEFAULT_EVAL_FILE);
  for (const std::string& c : candidates) {
    struct stat st;
    // A directory of that name is passed over. The first regular file is taken even if reading it
    // then fails.
    if (stat(c.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      loadEvalFile(c);
      return;
    }
  }
  print(std::string("info string EvalFile ") + DEFAULT_EVAL_FILE +
        " found neither beside the engine nor in the working folder; using the built-in parameters");
}

// Checks the shape only, not legality: "h2e2" becomes the squares (7, 2) and (4, 2). On failure
// *out is not written.
static bool parseMove(const std::string& text, Move* out) {
  if (text.size() != 4) return false;
  auto square = [](char f, char r, int* s) {
    if (f < 'a' || f > 'i' || r < '0' || r > '9') return false;
    *s = sq(f - 'a', r - '0');
    return true;
  };
  int from, to;
  if (!square(text[0], text[1], &from) || !square(text[2], text[3], &to)) return false;
  *out = makeMove(from, to);
  return true;
}

// Each early return leaves its reason in positionError_. After a bad move pos_ keeps the moves
// played before it, but go() refuses to search until a later "position" succeeds.
void UciEngine::setPosition(const std::string& line) {
  std::istringstream in(line);
  std::string token;
  in >> token;  // "position"
  in >> token;
  std::string fen;
  positionError_.clear();
  if (token == "startpos") {
    fen = START_FEN;
    in >> token;
  } else if (token == "fen") {
    std::string part;
    while (in >> part && part != "moves") fen += (fen.empty() ? "" : " ") + part;
    // The loop ends at "moves" or at the end of the line; part tells which.
    token = part == "moves" ? "moves" : "";
  } else {
    positionError_ = "unreadable position command";
    return;
  }
  std::string error;
  if (!pos_.setFen(fen, &error)) {
    positionError_ = error;
    return;
  }
  std::string invalid = pos_.validate();
  if (!invalid.empty()) {
    positionError_ = invalid;
    return;
  }
  // If nothing follows "startpos", the read fails and token keeps its old value, so this returns
  // as well.
  if (token != "moves") return;
  std::string mv;
  while (in >> mv) {
    Move m;
    if (!parseMove(mv, &m)) {
      positionError_ = "unreadable move " + mv;
      return;
    }
    MoveList legal;
    pos_.generateLegal(legal);
    if (std::find(legal.begin(), legal.end(), m) == legal.end()) {
      positionError_ = "illegal move " + mv;
      return;
    }
    pos_.makeMove(m);
  }
}

void UciEngine::go(const std::string& line) {
  std::istringstream in(line);
  std::string token;
  in >> token;
  Limits limits;
  // depthGiven also stands for a node limit: it means that something other than time ends the
  // search.
  bool depthGiven = false, timeGiven = false;
  int perftDepth = 0;
  bool wtimeGiven = false, btimeGiven = false;
  long long wtime = 0, btime = 0, winc = 0, binc = 0, movestogo = 0;
  // A word that is no number is consumed and its keyword ignored: "depth x nodes 500" keeps the
  // default depth and takes the node limit.
  auto readInt = [&](long long* out) {
    std::string v;
    if (!(in >> v)) return false;
    try {
      *out = std::stoll(v);
      return true;
    } catch (...) {
      return false;
    }
  };
  long long x;
  while (in >> token) {
    // Values are clamped while still long long, so a huge one cannot wrap when narrowed. The depth
    // ends up in 1 to 120.
    if (token == "depth" && readInt(&x)) limits.depth = int(std::clamp(x, 1LL, (long long)MAX_PLY - 8)), depthGiven = true;
    else if (token == "nodes" && readInt(&x)) limits.nodes = uint64_t(std::clamp(x, 1LL, (long long)MAX_CLOCK_MS)), depthGiven = true;
    else if (token == "movetime" && readInt(&x)) limits.movetimeMs = std::clamp(x, 1LL, (long long)MAX_CLOCK_MS), timeGiven = true;
    else if (token == "perft" && readInt(&x)) perftDepth = int(std::clamp(x, 1LL, 12LL));
    else if (token == "infinite") limits.infinite = true;
    else if (token == "wtime" && readInt(&x)) wtime = x, wtimeGiven = timeGiven = true;
    else if (token == "btime" && readInt(&x)) btime = x, btimeGiven = timeGiven = true;
    else if (token == "winc" && readInt(&x)) winc = x;
    else if (token == "binc" && readInt(&x)) binc = x;
    else if (token == "movestogo" && readInt(&x)) movestogo = x;
    else if (token == "searchmoves") {
      std::string mv;
      while (in >> mv) {
        Move m;
        if (parseMove(mv, &m)) limits.searchMoves.push_back(m);
      }
    }
  }
  if (!positionError_.empty()) {
    print("info string CRITICAL ERROR: " + positionError_);
    // The GUI waits for a bestmove after a "go", so it gets one even here; a perft has none to
    // give.
    if (!perftDepth) print("bestmove (none)");
    return;
  }
  if (perftDepth) {
    // On the search thread, so that "stop" ends it and "isready" is answered meanwhile.
    searcher_.startPerft(pos_, perftDepth);
    return;
  }
  loadDefaultEvalFile();
  const bool red = pos_.sideToMove() == RED;
  // An explicit movetime takes precedence over the clock.
  if ((red ? wtimeGiven : btimeGiven) && limits.movetimeMs == 0) {
    // A full board gives 16: for each side two rooks counted twice, two horses and two cannons.
    // Without movestogo, clockBudget() then plans for 32 more moves.
    int attackers = 0;
    for (Side side : {RED, BLACK})
      attackers += 2 * pos_.pieceCount(side, ROOK) + pos_.pieceCount(side, HORSE) + pos_.pieceCount(side, CANNON);
    // The previous search has ended: its time is known.
    lag_.update(red ? wtime : btime, red ? winc : binc, pos_.gamePly(), searcher_.lastElapsedMs(),
                searcher_.lastMaximumMs());
    // Needs the update above first, so that both lag figures include the previous move. With 60000
    // ms, no increment or movestogo, 16 attackers and both figures at 30 ms: 59970 / 32 gives an
    // optimum of 1874 ms and four times that, 7496 ms, as maximum.
    const TimeBudget budget = clockBudget(red ? wtime : btime, red ? winc : binc, movestogo, attackers,
                                          lag_.reserveMs(), lag_.moveOverheadMs());
    limits.movetimeMs = budget.maximumMs;
    limits.optimumMs = budget.optimumMs;
  }
  // A bare "go" searches until it is stopped.
  if (!depthGiven && !timeGiven) limits.infinite = true;
  // The time counts from the moment the "go" was read, not from when its turn came.
  limits.start = received_;
  searcher_.start(pos_, limits);
}

}  // namespace xq
