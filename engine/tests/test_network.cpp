// The evaluation network: its file section, its symmetry, the accumulators that follow the moves,
// and the vector code against the scalar code.
#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <tuple>
#include <utility>

#include <sys/wait.h>

#include "eval.h"
#include "helpers.h"
#include "nnue.h"

namespace {

// A network of random weights; `extreme` puts every value at the edges of its range.
std::shared_ptr<xq::Network> randomNetwork(unsigned seed, bool extreme) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) {
    if (extreme) return rng() & 1 ? hi : lo;
    return lo + int(rng() % unsigned(hi - lo + 1));
  };
  std::shared_ptr<xq::Network> n(new xq::Network);
  n->outScale = 600;
  n->description = extreme ? "extreme" : "random";
  for (auto& v : n->ftBias) v = int16_t(extreme ? pick(-xq::net::FT_LIMIT, xq::net::FT_LIMIT) : pick(-20, 60));
  for (auto& row : n->ftWeight)
    for (auto& v : row) v = int16_t(extreme ? pick(-xq::net::FT_LIMIT, xq::net::FT_LIMIT) : pick(-40, 40));
  for (auto& v : n->linearWeight) v = extreme ? pick(-xq::net::BIAS_LIMIT, xq::net::BIAS_LIMIT) : pick(-20000, 20000);
  for (auto& v : n->l1Bias) v = extreme ? pick(-xq::net::BIAS_LIMIT, xq::net::BIAS_LIMIT) : pick(-2000, 6000);
  for (auto& row : n->l1Weight)
    for (auto& v : row) v = int8_t(extreme ? pick(-128, 127) : pick(-6, 6));
  for (auto& v : n->l2Bias) v = extreme ? pick(-xq::net::BIAS_LIMIT, xq::net::BIAS_LIMIT) : pick(-2000, 6000);
  for (auto& row : n->l2Weight)
    for (auto& v : row) v = int8_t(extreme ? pick(-128, 127) : pick(-64, 64));
  n->outBias = extreme ? pick(-xq::net::BIAS_LIMIT, xq::net::BIAS_LIMIT) : pick(-50000, 50000);
  for (auto& v : n->outWeight) v = int16_t(extreme ? pick(-32768, 32767) : pick(-2000, 2000));
  return n;
}

// The same position with the colours swapped: ranks mirrored, letters' case swapped, the other side
// to move.
std::string colourFlipped(const std::string& fen) {
  auto w = words(fen);
  std::vector<std::string> ranks;
  std::string cur;
  for (char c : w[0]) {
    if (c == '/') ranks.push_back(cur), cur.clear();
    else cur += std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
  }
  ranks.push_back(cur);
  std::string out;
  for (size_t i = ranks.size(); i-- > 0;) out += ranks[i] + (i ? "/" : "");
  return out + (w[1] == "b" ? " w" : " b") + " - - 0 1";
}

bool sameAccumulator(const xq::Accumulator& a, const xq::Accumulator& b) {
  return std::memcmp(a.v, b.v, sizeof a.v) == 0 && a.linear[0] == b.linear[0] && a.linear[1] == b.linear[1];
}

std::vector<uint8_t> fileWithNetwork(const xq::Network& n) { return xq::encodeEvalFile(xq::defaultParams(), &n); }

}  // namespace

TEST(Network, FileRoundTripKeepsEveryValue) {
  auto n = randomNetwork(1, false);
  auto bytes = fileWithNetwork(*n);
  xq::EvalFile file;
  std::string error;
  ASSERT_TRUE(xq::decodeEvalFile(bytes, &file, &error)) << error;
  ASSERT_TRUE(file.network);
  EXPECT_EQ(file.params, xq::defaultParams());
  EXPECT_EQ(file.network->description, "random");
  EXPECT_EQ(xq::encodeEvalFile(file.params, file.network.get()), bytes);
  // A file of the parameters alone (the earlier version) is still read, without a network.
  ASSERT_TRUE(xq::decodeEvalFile(xq::encodeParams(xq::defaultParams()), &file, &error)) << error;
  EXPECT_FALSE(file.network);
}

TEST(Network, DamagedForeignOrTruncatedFilesAreRefused) {
  auto n = randomNetwork(2, false);
  const auto good = fileWithNetwork(*n);
  const size_t section = 20 + size_t(xq::param::COUNT) * 4;
  ASSERT_EQ(good.size(), section + xq::net::HEADER_BYTES + xq::net::PAYLOAD_BYTES);
  auto forgeChecksum = [&](std::vector<uint8_t>& b) {
    // Recompute the section's checksum, as a forger would, after changing the payload.
    uint32_t h = 2166136261u;
    for (size_t i = section + xq::net::HEADER_BYTES; i < b.size(); ++i) h = (h ^ b[i]) * 16777619u;
    for (int k = 0; k < 4; ++k) b[section + 72 + size_t(k)] = uint8_t(h >> (8 * k));
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"file magic", [](std::vector<uint8_t>& b) { b[1] = 'x'; }, "not a parameter file"},
      {"file version", [](std::vector<uint8_t>& b) { b[8] = 3; }, "version"},
      {"network magic", [&](std::vector<uint8_t>& b) { b[section + 4] = '?'; }, "no network"},
      {"network version", [&](std::vector<uint8_t>& b) { b[section + 8] = 9; }, "network version"},
      {"architecture", [&](std::vector<uint8_t>& b) { b[section + 16] ^= 1; }, "architecture"},
      {"payload byte", [&](std::vector<uint8_t>& b) { b[b.size() - 100] ^= 0x10; }, "checksum"},
      {"checksum", [&](std::vector<uint8_t>& b) { b[section + 72] ^= 1; }, "checksum"},
      {"truncated by a byte", [](std::vector<uint8_t>& b) { b.pop_back(); }, "size"},
      {"truncated to half", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, "size"},
      {"network cut off", [&](std::vector<uint8_t>& b) { b.resize(section); }, "size"},
      {"trailing byte", [](std::vector<uint8_t>& b) { b.push_back(0); }, "size"},
      {"first-layer weight out of range",
       [&](std::vector<uint8_t>& b) {
         // The first weight after the biases, set to 2000 under a forged checksum.
         const size_t at = section + xq::net::HEADER_BYTES + xq::net::HIDDEN * 2;
         b[at] = uint8_t(2000 & 0xFF);
         b[at + 1] = uint8_t(2000 >> 8);
         forgeChecksum(b);
       },
       "out of range"},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    c.damage(bytes);
    xq::EvalFile file;
    std::string error;
    EXPECT_FALSE(xq::decodeEvalFile(bytes, &file, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

// The engine itself: a file with a network is loaded and used when EvalNetwork is on; its "eval"
// equals the evaluation computed here; a damaged copy falls back to the built-in parameters.
// The trainer can start from a shipped network: its reader scales the quantised values back so
// that the export writes the same section again, byte for byte, and it refuses a damaged one.
TEST(Network, TrainingToolsReadANetworkBackExactly) {
  char dir[] = "/tmp/xqnetreadXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d = dir;
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(d + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  const auto random = fileWithNetwork(*randomNetwork(7, false));
  const auto shipped = readBytes(std::string(ENGINE_DATA_DIR) + "/pikafish.nnue");
  auto damaged = random;
  damaged[damaged.size() - 11] ^= 0x04;
  xq::EvalFile file;
  std::string error;
  ASSERT_TRUE(xq::decodeEvalFile(shipped, &file, &error)) << error;
  ASSERT_TRUE(file.network);
  const std::vector<std::tuple<std::string, std::vector<uint8_t>, std::string>> cases = {
      {"random", random, "random"}, {"shipped", shipped, file.network->description}, {"damaged", damaged, "random"}};
  for (const auto& [name, bytes, description] : cases) write(name + ".nnue", bytes);

  // One interpreter for every case (importing torch takes seconds): each file is read, the state the
  // trainer would start from saved and exported again to <name>.section, or <name>.refused written.
  const std::string script =
      "import sys\n"
      "try:\n import torch\nexcept ImportError:\n sys.exit(77)\n"
      "tools, d = sys.argv[1], sys.argv[2]\n"
      "sys.path.insert(0, tools)\n"
      "import export\n"
      "for name, desc in zip(sys.argv[3::2], sys.argv[4::2]):\n"
      " try:\n  state = export.read_network(f'{d}/{name}.nnue')\n"
      " except ValueError as e:\n  open(f'{d}/{name}.refused', 'w').write(str(e))\n  continue\n"
      " torch.save(state, f'{d}/{name}.pt')\n"
      " sys.argv = ['export.py', f'{d}/{name}.pt', f'{d}/{name}.section', '--description', desc]\n"
      " export.main()\n";
  write("check.py", std::vector<uint8_t>(script.begin(), script.end()));
  std::string cmd = "/usr/bin/python3 '" + d + "/check.py' '" NNUE_TOOLS_DIR "' '" + d + "'";
  for (const auto& [name, bytes, description] : cases) cmd += " " + name + " '" + description + "'";
  const int status = std::system((cmd + " >/dev/null 2>&1").c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    std::filesystem::remove_all(d);
    GTEST_SKIP() << "the training tools need python3 with numpy and torch (packages python3-numpy, python3-torch)";
  }
  ASSERT_EQ(status, 0);

  const size_t section = 20 + 4 * xq::defaultParams().size();
  for (const auto& [name, bytes, description] : cases) {
    SCOPED_TRACE(name);
    if (name == "damaged") {
      EXPECT_FALSE(std::filesystem::exists(d + "/" + name + ".section"));
      EXPECT_NE(readBytes(d + "/" + name + ".refused").size(), 0u);
    } else {
      EXPECT_FALSE(std::filesystem::exists(d + "/" + name + ".refused"));
      EXPECT_EQ(readBytes(d + "/" + name + ".section"), std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(section), bytes.end()));
    }
  }
  std::filesystem::remove_all(d);
}

// Runs a Python check of the training tools with the tools' folder and a scratch folder as its
// arguments; a check exits with 77 when numpy is missing. Returns the exit status and what it printed.
static std::pair<int, std::string> runTrainingToolsCheck(const std::string& script) {
  char dir[] = "/tmp/xqnetcheckXXXXXX";
  if (!mkdtemp(dir)) return {-1, "cannot make a scratch folder"};
  const std::string d = dir;
  std::ofstream(d + "/check.py") << script;
  const std::string cmd = "/usr/bin/python3 '" + d + "/check.py' '" NNUE_TOOLS_DIR "' '" + d + "' >'" + d + "/out.txt' 2>&1";
  const int status = std::system(cmd.c_str());
  const auto out = readBytes(d + "/out.txt");
  std::filesystem::remove_all(d);
  return {status, std::string(out.begin(), out.end())};
}

#define EXPECT_TRAINING_TOOLS_CHECK_PASSES(script)                                                     \
  do {                                                                                                 \
    const auto [status, out] = runTrainingToolsCheck(script);                                          \
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)                                                \
      GTEST_SKIP() << "the training tools need python3 with numpy (package python3-numpy)";            \
    EXPECT_EQ(status, 0) << out;                                                                       \
  } while (0)

// The trainer holds out whole games: it finds where a game's records begin from their plies (one record
// a ply, counting up to 255 and staying there) and boards (one move apart), numbering the games of
// several files apart, and a game's records all fall on one side of the split.
TEST(Network, TrainingHoldsOutWholeGames) {
  const std::string script =
      "import sys\n"
      "try:\n import numpy as np\nexcept ImportError:\n sys.exit(77)\n"
      "tools, d = sys.argv[1], sys.argv[2]\n"
      "sys.path.insert(0, tools)\n"
      "import data\n"
      "def write(path, games):\n"
      " rec = np.zeros((sum(map(len, games)), data.RECORD), dtype=np.uint8)\n"
      " i = 0\n"
      " for n, g in enumerate(games):\n"
      "  for p in g:\n"
      "   sq = p % 80\n"  // one piece a game, a step a ply; the next game's piece is another
      "   rec[i, sq // 2] = (1 + n % 7) << (4 * (sq % 2))\n"
      "   rec[i, 49] = min(p, 255)\n"
      "   i += 1\n"
      " rec.tofile(path)\n"
      "# a short game, one past ply 255, one whose first ply follows the last ply of the one before, one a ply long\n"
      "first = [range(2, 6), range(3, 301), range(7, 9), range(9, 10), range(4, 8)]\n"
      "write(f'{d}/a.bin', first)\n"
      "write(f'{d}/b.bin', [range(4, 6), range(2, 9)])\n"
      "want = [i for i, g in enumerate(first + [range(4, 6), range(2, 9)]) for _ in g]\n"
      "*_, game = data.load([f'{d}/a.bin', f'{d}/b.bin'])\n"
      "if list(game) != want: sys.exit(f'games {list(game)}, expected {want}')\n"
      "rng = np.random.default_rng(3)\n"
      "for every, held_games in ((2, 3), (4, 1), (100, 1)):\n"
      " mask = data.holdout(game, every, rng)\n"
      " both = set(game[mask]) & set(game[~mask])\n"
      " if both or len(set(game[mask])) != held_games: sys.exit(f'1 in {every}: held {sorted(set(game[mask]))}')\n";
  EXPECT_TRAINING_TOOLS_CHECK_PASSES(script);
}

// The trainer's inputs, worked out a chunk of positions at a time (to bound its memory), are each
// position's pieces from both views: (own or enemy, type) x square with the ranks counted from the
// viewing side's back rank, sorted and padded, whatever the chunk size.
TEST(Network, TrainingInputsAreEachPositionsPiecesFromBothViews) {
  const std::string script =
      "import sys\n"
      "try:\n import numpy as np\nexcept ImportError:\n sys.exit(77)\n"
      "sys.path.insert(0, sys.argv[1])\n"
      "import data\n"
      "rng = np.random.default_rng(5)\n"
      "n = 23\n"
      "board = np.where(rng.random((n, 90)) < 0.3, rng.integers(1, 8, (n, 90)) + 8 * rng.integers(0, 2, (n, 90)), 0).astype(np.uint8)\n"
      "board[0] = 0\n"  // an empty board: every input is padding
      "stm = rng.random(n) < 0.5\n"
      "def expected(b, black):\n"
      " views = []\n"
      " for view in (black, not black):\n"
      "  f = []\n"
      "  for sq in np.flatnonzero(b):\n"
      "   t, side = b[sq] & 7, b[sq] >> 3\n"
      "   r = 9 - sq // 9 if view else sq // 9\n"
      "   f.append((int(side != view) * 7 + t - 1) * 90 + r * 9 + sq % 9)\n"
      "  f = sorted(f)[: data.MAX_PIECES]\n"
      "  views.append(f + [data.PAD] * (data.MAX_PIECES - len(f)))\n"
      " return views\n"
      "want = [expected(board[i], bool(stm[i])) for i in range(n)]\n"
      "for chunk in (1, 4, 23, 1 << 18):\n"
      " us, them = data.features(board, stm, chunk)\n"
      " got = [[list(us[i]), list(them[i])] for i in range(n)]\n"
      " if got != want: sys.exit(f'chunks of {chunk}: inputs differ')\n";
  EXPECT_TRAINING_TOOLS_CHECK_PASSES(script);
}

TEST(Network, EngineLoadsAndUsesTheNetwork) {
  auto n = randomNetwork(3, false);
  auto bytes = fileWithNetwork(*n);
  char dir[] = "/tmp/xqnetXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string good = std::string(dir) + "/net.nnue", bad = std::string(dir) + "/bad.nnue";
  std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  bytes[bytes.size() - 7] ^= 0x01;
  std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  xq::Evaluator e;
  e.setNetwork(n);
  xq::Position pos;
  pos.setEvaluator(&e);
  const std::string fen = randomPositions(1, 4, 10, 30)[0];
  ASSERT_TRUE(pos.setFen(fen, nullptr));
  const int expected = e.evaluate(pos);
  e.useNetwork(false);
  const int handTuned = e.evaluate(pos);
  ASSERT_NE(expected, handTuned);

  struct Case {
    std::string path, networkOption, loaded;
    int eval;
  };
  const std::vector<Case> cases = {
      {good, "true", "network random, in use", expected},
      {good, "false", "network random, not in use", handTuned},
      {bad, "true", "built-in", handTuned},
  };
  for (const auto& c : cases) {
    ChildProcess p(PIKAFISH_EXE);
    p.send("setoption name EvalNetwork value " + c.networkOption);
    p.send("setoption name EvalFile value " + c.path);
    bool found = false;
    auto lines = p.readUntil("info string EvalFile", 5000, &found);
    ASSERT_TRUE(found);
    EXPECT_NE(lines.back().find(c.loaded), std::string::npos) << lines.back();
    p.send("position fen " + fen);
    p.send("eval");
    lines = p.readUntil("info string eval", 5000, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(lines.back(), "info string eval " + std::to_string(c.eval)) << c.path << " " << c.networkOption;
    p.send("go depth 5");
    lines = p.readUntil("bestmove", 20000, &found);
    EXPECT_TRUE(found);
    p.send("quit");
    p.waitExit(5000);
  }
  std::remove(good.c_str());
  std::remove(bad.c_str());
  rmdir(dir);
}

// Without an EvalFile option the engine reads "pikafish.nnue" beside its executable, else in its working
// folder, at the first isready, eval or search; an EvalFile that was set is never replaced by it.
TEST(Network, EngineReadsItsDefaultFileWhenNoneWasSet) {
  namespace fs = std::filesystem;
  auto beside = randomNetwork(5, false), inFolder = randomNetwork(6, false);
  beside->description = "beside";
  inFolder->description = "folder";
  char tmp[] = "/tmp/xqdefaultXXXXXX";
  ASSERT_NE(mkdtemp(tmp), nullptr);
  const fs::path dir = tmp, bin = dir / "bin", work = dir / "work", empty = dir / "empty";
  for (const fs::path& d : {bin, work, empty}) fs::create_directory(d);
  const fs::path exe = bin / "pikafish";
  fs::copy_file(PIKAFISH_EXE, exe);
  auto write = [](const fs::path& path, const xq::Network& n) {
    auto bytes = fileWithNetwork(n);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  write(work / "pikafish.nnue", *inFolder);

  const std::string fen = randomPositions(1, 8, 10, 30)[0];
  auto evalWith = [&](std::shared_ptr<xq::Network> n) {
    xq::Evaluator e;
    e.setNetwork(std::move(n));
    xq::Position pos;
    pos.setEvaluator(&e);
    pos.setFen(fen, nullptr);
    return e.evaluate(pos);
  };
  const int besideEval = evalWith(beside), folderEval = evalWith(inFolder), handTuned = evalWith(nullptr);
  ASSERT_NE(besideEval, folderEval);
  ASSERT_NE(folderEval, handTuned);

  struct Case {
    bool fileBeside;
    fs::path cwd;
    std::string first;    // the command that makes the engine look for its file
    std::string setFile;  // an EvalFile option sent before it, when not empty
    std::string report;   // in the info string about the EvalFile
    int eval;
  };
  const std::string missing = (dir / "missing.nnue").string();
  const std::vector<Case> cases = {
      {false, work, "isready", "", "network folder, in use", folderEval},
      {false, empty, "isready", "", "found neither", handTuned},
      {false, work, "go depth 3", "", "network folder, in use", folderEval},
      {false, work, "isready", missing, "built-in", handTuned},
      {true, work, "isready", "", "network beside, in use", besideEval},
      {true, empty, "eval", "", "network beside, in use", besideEval},
  };
  for (const auto& c : cases) {
    if (c.fileBeside) write(bin / "pikafish.nnue", *beside);
    ChildProcess p(exe.string(), {}, c.cwd.string());
    if (!c.setFile.empty()) p.send("setoption name EvalFile value " + c.setFile);
    p.send("position fen " + fen);
    p.send(c.first);
    bool found = false;
    auto lines = p.readUntil("info string EvalFile", 5000, &found);
    ASSERT_TRUE(found) << c.first;
    EXPECT_NE(lines.back().find(c.report), std::string::npos) << lines.back();
    if (c.first == "isready") {
      lines = p.readUntil("readyok", 5000, &found);
      EXPECT_TRUE(found);
      EXPECT_EQ(countPrefix(lines, "info string EvalFile"), 0) << "the file is looked for once";
    }
    p.send("eval");
    lines = p.readUntil("info string eval ", 20000, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(lines.back(), "info string eval " + std::to_string(c.eval)) << c.first << " in " << c.cwd;
    EXPECT_EQ(countPrefix(lines, "info string EvalFile"), 0) << "the file is looked for once";
    p.send("quit");
    p.waitExit(5000);
  }
  fs::remove_all(dir);
}

// A position and the same position with the colours swapped score alike for the side to move.
TEST(Network, ColourFlippedPositionsScoreAlike) {
  auto n = randomNetwork(5, false);
  struct Case {
    const char* what;
    bool network, simd;
  };
  const Case cases[] = {{"hand-tuned", false, false}, {"network, scalar", true, false}, {"network, vector", true, true}};
  auto fens = randomPositions(60, 11, 0, 120);
  fens.push_back(kStartFen);
  for (const auto& c : cases) {
    if (c.simd && !xq::haveAvx2()) continue;
    xq::Evaluator e;
    e.setNetwork(n);
    e.useNetwork(c.network);
    e.setSimd(c.simd);
    int distinct = 0, previous = 0;
    for (const auto& fen : fens) {
      xq::Position a, b;
      a.setEvaluator(&e);
      b.setEvaluator(&e);
      ASSERT_TRUE(a.setFen(fen, nullptr));
      ASSERT_TRUE(b.setFen(colourFlipped(fen), nullptr));
      const int sa = e.evaluate(a);
      EXPECT_EQ(sa, e.evaluate(b)) << c.what << ": " << fen;
      distinct += sa != previous;
      previous = sa;
    }
    EXPECT_GT(distinct, 30) << c.what << ": the scores hardly vary, the test would prove nothing";
  }
}

// Along random legal play with undos and null moves, the accumulators that follow the moves equal a
// fresh sum of the board, in both the scalar and the vector code.
TEST(Network, IncrementalAccumulatorEqualsRefresh) {
  auto n = randomNetwork(7, false);
  for (bool simd : {false, true}) {
    if (simd && !xq::haveAvx2()) continue;
    std::mt19937 rng(simd ? 21 : 20);
    xq::NetCache cache;
    int checks = 0;
    for (int game = 0; game < 30; ++game) {
      xq::Position pos;
      pos.setFen(kStartFen, nullptr);
      std::vector<bool> nulls;  // whether each ply made here was a null move
      for (int step = 0; step < 200; ++step) {
        const unsigned r = rng() % 100;
        if (r < 25 && !nulls.empty()) {
          // Take back one to three plies.
          for (int k = 1 + int(rng() % 3); k > 0 && !nulls.empty(); --k) {
            if (nulls.back()) pos.undoNull();
            else pos.undoMove();
            nulls.pop_back();
          }
        } else if (r < 30 && !pos.inCheck()) {
          pos.makeNull();
          nulls.push_back(true);
        } else {
          xq::MoveList legal;
          pos.generateLegal(legal);
          if (legal.size == 0) break;
          pos.makeMove(legal.moves[rng() % unsigned(legal.size)]);
          nulls.push_back(false);
        }
        // Evaluate at some plies only, so that several moves are replayed at once.
        if (rng() % 3 == 0) {
          const xq::Accumulator& got = cache.accumulator(*n, pos, simd);
          xq::Accumulator fresh;
          xq::refreshAccumulator(*n, pos, fresh, simd);
          ASSERT_TRUE(sameAccumulator(got, fresh)) << "game " << game << " step " << step << " " << pos.fen();
          ++checks;
        }
      }
    }
    EXPECT_GT(checks, 1000);
    // Most evaluations followed the moves rather than summing the board afresh.
    EXPECT_LT(cache.refreshes(), uint64_t(checks / 4)) << (simd ? "vector" : "scalar");
  }
}

// The vector code computes exactly what the scalar code does, also with every value at the edge of
// its range.
TEST(Network, VectorCodeEqualsScalarCode) {
  if (!xq::haveAvx2()) GTEST_SKIP() << "this machine has no AVX2";
  auto fens = randomPositions(80, 13, 0, 150);
  fens.push_back(kStartFen);
  for (bool extreme : {false, true}) {
    auto n = randomNetwork(extreme ? 9 : 8, extreme);
    int nonZero = 0;
    for (const auto& fen : fens) {
      xq::Position pos;
      ASSERT_TRUE(pos.setFen(fen, nullptr));
      xq::Accumulator scalar, vector;
      xq::refreshAccumulator(*n, pos, scalar, false);
      xq::refreshAccumulator(*n, pos, vector, true);
      ASSERT_TRUE(sameAccumulator(scalar, vector)) << fen;
      for (xq::Side stm : {xq::RED, xq::BLACK}) {
        const int s = xq::networkOutput(*n, scalar, stm, false);
        EXPECT_EQ(s, xq::networkOutput(*n, scalar, stm, true)) << (extreme ? "extreme " : "") << fen;
        nonZero += s != 0;
      }
    }
    EXPECT_GT(nonZero, 100);
  }
}
