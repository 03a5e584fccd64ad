// End to end: the real host (test build, in its own Xvfb display) finds the shipped network file, starts
// the real engine beside it, and exchanges UCI lines with it through its bridge and events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include <nlohmann/json.hpp>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;
using brenquist::host_testing::Xvfb;

// The host of the build folder, with the engine beside it; or, with BQ_STAGED_PREFIX set (the install
// test), the host installed under that prefix with the engine in its private libexec folder.
struct HostLayout {
  fs::path host, companions;
};

HostLayout host_layout() {
  if (const char* prefix = std::getenv("BQ_STAGED_PREFIX"); prefix && *prefix)
    return {fs::path(prefix) / "bin" / "brenquist-test-host", fs::path(prefix) / "libexec" / "brenquist"};
  return {BQ_TEST_HOST, fs::path(BQ_TEST_HOST).parent_path()};
}

TEST(HostEngine, RealHostRunsTheRealEngineAndExchangesUciLines) {
  const HostLayout layout = host_layout();
  ASSERT_TRUE(fs::exists(layout.host)) << layout.host;
  ASSERT_TRUE(fs::exists(layout.companions / "pikafish")) << "the engine is not where the host looks";
  const fs::path shipped_nnue = layout.companions / "resources" / "pikafish.nnue";
  ASSERT_TRUE(fs::exists(shipped_nnue));

  const fs::path root = fs::temp_directory_path() / ("bq-engine-e2e-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  Xvfb xvfb(root, 300 + getpid() % 300, 700);
  ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";

  const auto run = brenquist::host_testing::run_test_host({
      .host = layout.host,
      .display = xvfb.display(),
      .work_dir = root,
      .data_home = root / "data",
      .script = brenquist::host_testing::page_script(
          "const BQ_NNUE_SIZE = " + std::to_string(fs::file_size(shipped_nnue)) + ";\n",
          {fs::path(BQ_PAGES_DIR) / "common.js", fs::path(BQ_PAGES_DIR) / "pikafish.js"}),
      .limit = 150s,
  });
  ASSERT_GT(run.pid, 0);
  std::map<std::string, json> r = run.results;
  ASSERT_EQ(run.status, 0) << run.stderr_text;

  // The shipped copy answers without a download (the URL points at a closed port).
  EXPECT_EQ(r["ensure"], json({{"ok", true}, {"value", shipped_nnue.string()}}));
  EXPECT_EQ(r["send_before_start"], json({{"ok", false}, {"error", "Pikafish not running"}}));
  EXPECT_EQ(r["start"], json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(r["start_again"], json({{"ok", false}, {"error", "Pikafish already running"}}));
  EXPECT_EQ(r["ready"], json({{"sent", {{"ok", true}, {"value", nullptr}}}, {"got", true}}));
  EXPECT_EQ(r["refused_line"]["ok"], false);
  EXPECT_EQ(r["search"]["got"], true) << r["search"];
  ASSERT_EQ(r["search"]["bestmoves"].size(), 1u) << r["search"];
  EXPECT_TRUE(std::regex_match(r["search"]["bestmoves"][0].get<std::string>(),
                               std::regex("bestmove [a-i][0-9][a-i][0-9]( ponder [a-i][0-9][a-i][0-9])?")))
      << r["search"];
  EXPECT_GT(r["search"]["infos"].get<int>(), 0);
  EXPECT_EQ(r["stop"], json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(r["send_after_stop"], json({{"ok", false}, {"error", "Pikafish not running"}}));

  // The engine was pointed at the shipped file in its working folder, and loaded it.
  const auto& output = r["events"]["output"];
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(output[0], "info string EvalFile -> pikafish.nnue");
  bool loaded = false;
  // The line may go on with what the file holds, e.g. " (network …)".
  for (const auto& line : output) {
    const std::string text = line.get<std::string>();
    loaded = loaded || text.rfind("info string EvalFile pikafish.nnue loaded", 0) == 0;
  }
  EXPECT_TRUE(loaded) << output;
  EXPECT_EQ(r["events"]["errors"], json::array());
  fs::remove_all(root);
}

}  // namespace
