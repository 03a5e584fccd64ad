// The parameter file: the committed file, its manifest and the tool that writes it agree.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "eval.h"
#include "helpers.h"
#include "sha256.h"

// Checks the evaluation's parameters from raw bytes up to the score they produce. The hash is
// first held to known digests, because the manifest check relies on it to identify the committed
// file. The codec tests then encode parameter lists, damage or push them out of range, and expect
// decoding to refuse them with a reason. The last tests hand parameters straight to an evaluator
// and look at scores. Tests share no state, and the committed data is only read, with tool output
// going to a scratch folder.
TEST(Params, Sha256KnownVectors) {
  EXPECT_EQ(xq::sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  std::string abc = "abc";
  EXPECT_EQ(xq::sha256Hex(std::vector<uint8_t>(abc.begin(), abc.end())),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes plus SHA-256's one marker byte and eight length bytes make 65, one more than a
  // 64-byte block, so this input exercises padding that spills into a second block.
  std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(xq::sha256Hex(std::vector<uint8_t>(two.begin(), two.end())),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Params, ManifestMatchesCommittedFile) {
  auto bytes = readBytes(std::string(ENGINE_DATA_DIR) + "/pikafish.nnue");
  ASSERT_FALSE(bytes.empty());
  std::ifstream in(std::string(ENGINE_DATA_DIR) + "/pikafish.nnue.json");
  auto manifest = nlohmann::json::parse(in);
  EXPECT_EQ(manifest.at("size").get<size_t>(), bytes.size());
  // This is a string comparison, so the manifest must hold the digest in the same lowercase hex
  // that sha256Hex returns.
  EXPECT_EQ(manifest.at("sha256").get<std::string>(), xq::sha256Hex(bytes));
}

TEST(Params, ToolReproducesCommittedFile) {
  // The tool writes the built-in parameters and the network section it is given: the committed
  // file's own section, cut out of it, must give the committed file back.
  const auto committed = readBytes(std::string(ENGINE_DATA_DIR) + "/pikafish.nnue");
  xq::EvalFile file;
  std::string error;
  ASSERT_TRUE(xq::decodeEvalFile(committed, &file, &error)) << error;
  char dir[] = "/tmp/xqparamsXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out = std::string(dir) + "/pikafish.nnue", json = std::string(dir) + "/pikafish.nnue.json",
              section = std::string(dir) + "/network.bin";
  // The two output paths come first; the network option is appended only when the committed file
  // has a section to pass on.
  std::vector<std::string> args = {out, json};
  if (file.network) {
    // Twenty bytes plus four per parameter come before the network section, so 10 parameters would
    // put its start at byte 60.
    const size_t paramEnd = 20 + size_t(xq::param::COUNT) * 4;
    // The stream is a temporary, destroyed at the end of this statement, so the section is flushed
    // and closed before the tool starts.
    std::ofstream(section, std::ios::binary)
        .write(reinterpret_cast<const char*>(committed.data() + paramEnd), std::streamsize(committed.size() - paramEnd));
    args.push_back("--network");
    args.push_back(section);
  }
  ChildProcess tool(MAKE_PARAMS_EXE, args);
  int status = 0;
  ASSERT_TRUE(tool.waitExit(20000, &status));
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED has to be tested first.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readBytes(out), committed);
  EXPECT_EQ(readBytes(json), readBytes(std::string(ENGINE_DATA_DIR) + "/pikafish.nnue.json"));
  std::remove(out.c_str());
  std::remove(json.c_str());
  std::remove(section.c_str());
  // rmdir removes only an empty folder, hence the file removals before it.
  rmdir(dir);
}

TEST(Params, DecodeRoundTripAndRejections) {
  auto params = xq::defaultParams();
  auto bytes = xq::encodeParams(params);
  std::vector<int32_t> back;
  std::string error;
  ASSERT_TRUE(xq::decodeParams(bytes, &back, &error)) << error;
  EXPECT_EQ(back, params);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  const std::vector<Case> cases = {
      {"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"version", [](std::vector<uint8_t>& b) { b[8] = 99; }},
      {"count", [](std::vector<uint8_t>& b) { b[12] ^= 1; }},
      {"checksum", [](std::vector<uint8_t>& b) { b[b.size() - 1] ^= 0x40; }},
      {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }},
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
  };
  for (const auto& c : cases) {
    // Each case damages a fresh copy, so a refusal comes from that case's damage alone.
    auto damaged = bytes;
    c.damage(damaged);
    EXPECT_FALSE(xq::decodeParams(damaged, &back, &error)) << c.what;
    EXPECT_FALSE(error.empty());
  }
}

TEST(Params, LoadedFileChangesTheEvaluation) {
  // A file with different parameters is really used: a pawn worth more changes the score.
  auto params = xq::defaultParams();
  xq::Evaluator base;
  xq::Evaluator changed;
  // Both tables are raised by the same 300, and only the side to move has a pawn on this board, so
  // the gain cannot cancel out.
  params[xq::param::MATERIAL_MG + xq::PAWN] += 300;
  params[xq::param::MATERIAL_EG + xq::PAWN] += 300;
  changed.set(params);
  xq::Position a, b;
  a.setEvaluator(&base);
  b.setEvaluator(&changed);
  const std::string fen = "4k4/9/9/9/9/4P4/9/9/9/3K5 w - - 0 1";
  a.setFen(fen, nullptr);
  b.setFen(fen, nullptr);
  EXPECT_GT(changed.evaluate(b), base.evaluate(a));
}

TEST(Params, DefaultsLieInsideTheirRangesAndEveryBoundIsEnforced) {
  auto params = xq::defaultParams();
  for (int i = 0; i < xq::param::COUNT; ++i) {
    int32_t lo, hi;
    xq::paramRange(i, &lo, &hi);
    ASSERT_LE(lo, hi) << i;
    EXPECT_GE(params[i], lo) << "parameter " << i;
    EXPECT_LE(params[i], hi) << "parameter " << i;
  }
  // One material value, one table entry and every scalar, just outside each bound and at the extremes.
  std::vector<int> indices = {xq::param::MATERIAL_MG + xq::ROOK, xq::param::PST_EG + 5 * 90 + 40};
  for (int k = 0; k < xq::param::SCALAR_COUNT; ++k) indices.push_back(xq::param::SCALARS + k);
  for (int i : indices) {
    int32_t lo, hi;
    xq::paramRange(i, &lo, &hi);
    // The neighbours are computed in 64 bits so that the arithmetic cannot overflow. A range of
    // -100 to 100 gives -101 and 101. A range reaching an int32_t limit would not fit this loop,
    // as the cast below could not hold the value beyond it.
    for (int64_t bad : {int64_t(lo) - 1, int64_t(hi) + 1, int64_t(INT32_MIN), int64_t(INT32_MAX)}) {
      auto p = params;
      p[i] = int32_t(bad);
      std::vector<int32_t> back;
      std::string error;
      // Encoding the altered list gives it a matching checksum, so the refusal has to come from
      // the range check, which the word "outside" confirms.
      EXPECT_FALSE(xq::decodeParams(xq::encodeParams(p), &back, &error)) << i << " = " << bad;
      EXPECT_NE(error.find("outside"), std::string::npos) << error;
    }
    // Both bounds are inclusive: the values exactly at lo and hi must decode.
    for (int32_t good : {lo, hi}) {
      auto p = params;
      p[i] = good;
      std::vector<int32_t> back;
      std::string error;
      EXPECT_TRUE(xq::decodeParams(xq::encodeParams(p), &back, &error)) << i << " = " << good << ": " << error;
    }
  }
}

TEST(Params, EvaluationStaysBoundedAtTheEdgesOfEveryRange) {
  // Every parameter at its lowest, then at its highest: scores stay inside the evaluation's bounds on
  // positions of every kind (an overflow would show as a wild value, and stops a sanitizer build).
  auto positions = randomPositions(200, 17, 0, 120);
  positions.push_back(kStartFen);
  for (bool high : {false, true}) {
    std::vector<int32_t> p(xq::param::COUNT);
    for (int i = 0; i < xq::param::COUNT; ++i) {
      int32_t lo, hi;
      xq::paramRange(i, &lo, &hi);
      p[i] = high ? hi : lo;
    }
    xq::Evaluator e;
    // The list goes to the evaluator without passing through decodeParams, so every value sits
    // exactly on its bound.
    e.set(p);
    for (const auto& fen : positions) {
      xq::Position pos;
      pos.setEvaluator(&e);
      ASSERT_TRUE(pos.setFen(fen, nullptr));
      EXPECT_LE(std::abs(e.evaluate(pos)), 15000) << fen;
      EXPECT_LE(std::abs(e.quick(pos)), 15000) << fen;
    }
  }
}
