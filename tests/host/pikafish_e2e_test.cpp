// End to end: the real host (test build, in its own Xvfb display) finds the shipped network file, starts
// the real engine beside it, and exchanges UCI lines with it through its bridge and events.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, const fs::path& out,
            const fs::path& err) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v.empty())
      merged.erase(k);
    else
      merged[k] = v;
  }
  std::vector<std::string> strings;
  for (const auto& [k, v] : merged) strings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::optional<int> wait_exit(pid_t pid, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(50ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return std::nullopt;
}

class Xvfb {
 public:
  explicit Xvfb(const fs::path& dir) {
    for (int n = 300 + getpid() % 300; n < 700; ++n) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      display_ = ":" + std::to_string(n);
      pid_ = spawn({"/usr/bin/Xvfb", display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                   dir / "xvfb.out", dir / "xvfb.err");
      const auto socket = "/tmp/.X11-unix/X" + std::to_string(n);
      for (int i = 0; i < 200 && !fs::exists(socket); ++i) std::this_thread::sleep_for(50ms);
      int status = 0;
      if (fs::exists(socket) && waitpid(pid_, &status, WNOHANG) == 0) return;
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      wait_exit(pid_, 10s);
    }
  }
  bool ok() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(HostEngine, RealHostRunsTheRealEngineAndExchangesUciLines) {
  const fs::path host_dir = fs::path(BQ_TEST_HOST).parent_path();
  ASSERT_TRUE(fs::exists(host_dir / "pikafish")) << "the engine is not beside the host";
  const fs::path shipped_nnue = host_dir / "resources" / "pikafish.nnue";
  ASSERT_TRUE(fs::exists(shipped_nnue));

  const fs::path root = fs::temp_directory_path() / ("bq-engine-e2e-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  Xvfb xvfb(root);
  ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";

  const fs::path script = root / "page.js";
  std::ofstream(script) << "const BQ_NNUE_SIZE = " << fs::file_size(shipped_nnue) << ";\n"
                        << slurp(fs::path(BQ_PAGES_DIR) / "common.js") << "\n"
                        << slurp(fs::path(BQ_PAGES_DIR) / "pikafish.js");
  const fs::path out = root / "out.jsonl";
  pid_t pid = spawn({BQ_TEST_HOST},
                    {{"DISPLAY", xvfb.display()},
                     {"WAYLAND_DISPLAY", ""},
                     {"XDG_DATA_HOME", (root / "data").string()},
                     {"BRENQUIST_TEST_SCRIPT", script.string()},
                     {"BRENQUIST_TEST_OUT", out.string()}},
                    root / "host.out", root / "host.err");
  ASSERT_GT(pid, 0);
  const auto status = wait_exit(pid, 150s);
  std::map<std::string, json> r;
  std::istringstream lines(slurp(out));
  for (std::string line; std::getline(lines, line);) {
    json m = json::parse(line, nullptr, false);
    if (!m.is_discarded() && m.value("type", "") == "result") r[m["name"].get<std::string>()] = m["result"];
  }
  ASSERT_EQ(status, 0) << slurp(root / "host.err");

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
  for (const auto& line : output) loaded = loaded || line == "info string EvalFile pikafish.nnue loaded";
  EXPECT_TRUE(loaded) << output;
  EXPECT_EQ(r["events"]["errors"], json::array());
  fs::remove_all(root);
}

}  // namespace
