// End to end: the real host (test build, under its own Xvfb) downloads packed items from the data server
// through http_get_bytes and reads them back in chunks over its bridge. The data server's certificate is
// signed by the development CA that this build carries in its built-in root set, so nothing in the host's
// trust or allow-list is changed for the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "cdn/testing/tls_test_server.h"
#include "data_server.h"
#include "payload.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts argv[0] as a path, with no PATH search, and sends stdout and stderr to files that are
// emptied first. The child gets this process's environment with env laid over it; an empty value
// in env removes the variable instead of setting it to nothing. Returns -1 when posix_spawn
// reports an error. The caller has to reap the pid, as wait_exit does.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const fs::path& out, const fs::path& err) {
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
  // Every string is in place before a pointer to one is taken: a later push_back could move the
  // strings and leave envp pointing at old storage.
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

// Polls every 50 ms until the child exits or the limit passes. Death by a signal becomes 128 plus
// its number, so SIGTERM (15) gives 143. At the limit the child is killed and reaped, and the
// result is nullopt.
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
    // Starting from the pid makes parallel runs likely to begin at different numbers: pid 12345
    // starts at 700 + 145 = 845.
    for (int n = 700 + getpid() % 200; n < 1000; ++n) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      display_ = ":" + std::to_string(n);
      pid_ = spawn({"/usr/bin/Xvfb", display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                   dir / "xvfb.out", dir / "xvfb.err");
      const auto socket = "/tmp/.X11-unix/X" + std::to_string(n);
      for (int i = 0; i < 200 && !fs::exists(socket); ++i) std::this_thread::sleep_for(50ms);
      int status = 0;
      // waitpid returns 0 only while the child still runs. The socket alone would not do, since
      // another server could have taken the number in between.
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

TEST(HostDownload, RealHostDownloadsFromTheDataServerAndReadsBackInChunks) {
  ASSERT_TRUE(fs::exists(BQ_DEV_CA_KEY)) << "the development CA's key is missing: " << BQ_DEV_CA_KEY;
  brenquist::cdn::testing::TempDir tmp;
  auto pki = brenquist::cdn::testing::TestPki::signed_by(tmp.path() / "pki", BQ_DEV_CA_PEM, BQ_DEV_CA_KEY);

  // The server's folder: the authored content, plus one large test file that needs several chunks.
  const fs::path site = tmp.path() / "site";
  brenquist::content::build_folder(BRENQUIST_CONTENT_SOURCE, site, brenquist::content::build_key());
  // The store hands out 49,152 bytes a chunk, so 120,000 bytes need two full chunks and one of
  // 21,696.
  std::vector<std::uint8_t> large(120000);
  std::mt19937 rng(7);
  for (auto& b : large) b = static_cast<std::uint8_t>(rng());
  brenquist::content::write_bytes_atomically(site / "data/e2e-book/bai-001.enc", large);

  brenquist::server::ServerConfig config;
  // The port in use is known only from what start_background returns, and that value goes into the
  // page script.
  config.port = 0;
  config.content_dir = site;
  config.certificate_file = pki.cert_file;
  config.key_file = pki.key_file;
  brenquist::server::DataServer server(config);
  const int port = server.start_background();

  Xvfb xvfb(tmp.path());
  ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
  const fs::path script = tmp.path() / "page.js";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the host starts.
  std::ofstream(script) << "const BQ_ORIGIN = 'https://localhost:" << port << "';\n"
                        << slurp(fs::path(BQ_PAGES_DIR) / "download.js");
  const fs::path out = tmp.path() / "out.jsonl";
  // The empty WAYLAND_DISPLAY is taken out of the child's environment, which leaves it the X
  // display started above.
  pid_t host = spawn({BQ_TEST_HOST},
                     {{"DISPLAY", xvfb.display()},
                      {"WAYLAND_DISPLAY", ""},
                      {"XDG_DATA_HOME", (tmp.path() / "data").string()},
                      {"BRENQUIST_TEST_SCRIPT", script.string()},
                      {"BRENQUIST_TEST_OUT", out.string()}},
                     tmp.path() / "host.out", tmp.path() / "host.err");
  ASSERT_GT(host, 0);
  auto status = wait_exit(host, 120s);
  server.stop();
  // A host that ran into the 120 s limit gives nullopt, which does not equal 0 either.
  ASSERT_EQ(status, 0) << slurp(tmp.path() / "host.err");

  std::map<std::string, json> results;
  std::istringstream lines(slurp(out));
  for (std::string line; std::getline(lines, line);) {
    json m = json::parse(line, nullptr, false);
    if (!m.is_discarded() && m.value("type", "") == "result") results[m["name"].get<std::string>()] = m["result"];
  }

  const json& item = results["item"];
  ASSERT_EQ(item.value("ok", false), true) << item.dump();
  auto bytes = item["bytes"].get<std::vector<std::uint8_t>>();
  EXPECT_EQ(item["handle"]["total"].get<std::size_t>(), bytes.size());
  auto plain = brenquist::content::decipher(bytes, brenquist::content::build_key());
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_EQ(plain.plaintext, slurp(fs::path(BRENQUIST_CONTENT_SOURCE) / "data/tolvaren/cuc-01.json"));
  EXPECT_EQ(item["after"], "") << "the entry is gone after its last chunk";

  const json& big = results["large"];
  ASSERT_EQ(big.value("ok", false), true) << big.dump().substr(0, 300);
  // These are lengths in Base64 characters: 49,152 / 3 * 4 = 65,536 twice, then 21,696 / 3 * 4 =
  // 28,928.
  EXPECT_EQ(big["chunks"], json({65536, 65536, 28928}));
  EXPECT_EQ(big["bytes"].get<std::vector<std::uint8_t>>(), large);

  // A result the page never wrote reads as null from the map, which differs from the expected
  // object, so absence fails the test too.
  EXPECT_EQ(results["missing"], json({{"ok", false}, {"error", "HTTP 404 Not Found"}}));
  EXPECT_EQ(results["refused"], json({{"ok", false}, {"error", "host not allowed: 127.0.0.1"}}));
  // The scheme is checked before the allow-list, so this text appears whatever host the URL names.
  EXPECT_EQ(results["plain_http"], json({{"ok", false}, {"error", "only https is allowed"}}));
}

}  // namespace
