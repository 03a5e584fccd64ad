// Test support for end-to-end checks of the real host under Xvfb: starting programs with a given
// environment, a private Xvfb display, and one run of the test build of the host with a page script,
// whose reported results are collected.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenquist::host_testing {

namespace fs = std::filesystem;

// The whole content of a file ("" when it cannot be read).
std::string slurp(const fs::path& p);

// The processes whose parent is `pid` (read from /proc).
std::vector<pid_t> children_of(pid_t pid);

// Starts a program with the given environment (on top of ours; an empty value removes the variable),
// its standard output and error going to `out` and `err`. -1 when it cannot be started.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const fs::path& out = "/dev/null", const fs::path& err = "/dev/null");

// Waits for the program to end and gives its exit status (128 + signal when killed); after `limit`
// it is killed and nullopt is returned.
std::optional<int> wait_exit(pid_t pid, std::chrono::seconds limit);

// An Xvfb server on the first display number in [first, last) that nobody uses; its output goes to
// `log_dir`. Stopped when destroyed.
class Xvfb {
 public:
  Xvfb(const fs::path& log_dir, int first, int last);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool ok() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The text of a page script: `prelude`, then each file in turn, one line break between files.
std::string page_script(const std::string& prelude, const std::vector<fs::path>& files);

struct HostRunOptions {
  fs::path host;                            // the test build of the host
  std::string display;                      // the X display it opens its window on
  fs::path work_dir;                        // page.js, out.jsonl, host.out and host.err are written here
  fs::path data_home;                       // its XDG_DATA_HOME
  std::string script;                       // the page script it injects
  std::map<std::string, std::string> env;   // added to (or replacing) the host's environment
  std::chrono::seconds limit{90};           // how long it may run before it is killed
  // Called once the page has reported "ready" (or after 60 s), while the host runs.
  std::function<void(pid_t)> while_ready;
};

struct HostRun {
  pid_t pid = -1;                                // -1 when the host could not be started
  std::optional<int> status;                     // nullopt when it did not end in time
  std::map<std::string, nlohmann::json> results; // the "result" messages, by name
  std::vector<nlohmann::json> messages;          // every message the page reported
  std::string stderr_text;
};

// Runs the test host with a page script until the script asks it to quit (or the limit is reached).
HostRun run_test_host(const HostRunOptions& options);

}  // namespace brenquist::host_testing
