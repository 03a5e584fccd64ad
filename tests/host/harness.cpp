#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace brenquist::host_testing {

using json = nlohmann::json;
using namespace std::chrono_literals;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = slurp(entry.path() / "stat");
    const auto close = stat.rfind(')');  // the command name may hold spaces and parentheses
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == pid) out.push_back(std::stoi(name));
  }
  return out;
}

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
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : merged) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& s : env_strings) envp.push_back(s.data());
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

Xvfb::Xvfb(const fs::path& log_dir, int first, int last) {
  for (int n = first; n < last; ++n) {
    if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      continue;
    display_ = ":" + std::to_string(n);
    pid_ = spawn({"/usr/bin/Xvfb", display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                 log_dir / "xvfb.out", log_dir / "xvfb.err");
    const auto socket = "/tmp/.X11-unix/X" + std::to_string(n);
    for (int i = 0; i < 200 && !fs::exists(socket); ++i) std::this_thread::sleep_for(50ms);
    int status = 0;
    if (pid_ > 0 && fs::exists(socket) && waitpid(pid_, &status, WNOHANG) == 0) return;
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    wait_exit(pid_, 10s);
  }
}

std::string page_script(const std::string& prelude, const std::vector<fs::path>& files) {
  std::string text = prelude;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) text += "\n";
    text += slurp(files[i]);
  }
  return text;
}

HostRun run_test_host(const HostRunOptions& o) {
  const fs::path script = o.work_dir / "page.js", out = o.work_dir / "out.jsonl";
  std::ofstream(script) << o.script;
  fs::remove(out);
  std::map<std::string, std::string> env = {{"DISPLAY", o.display},
                                            {"WAYLAND_DISPLAY", ""},
                                            {"XDG_DATA_HOME", o.data_home.string()},
                                            {"BRENQUIST_TEST_SCRIPT", script.string()},
                                            {"BRENQUIST_TEST_OUT", out.string()}};
  for (const auto& [k, v] : o.env) env[k] = v;
  HostRun run;
  run.pid = spawn({o.host.string()}, env, o.work_dir / "host.out", o.work_dir / "host.err");
  if (run.pid <= 0) return run;
  if (o.while_ready) {
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline && slurp(out).find("\"ready\"") == std::string::npos)
      std::this_thread::sleep_for(100ms);
    o.while_ready(run.pid);
  }
  run.status = wait_exit(run.pid, o.limit);
  std::istringstream lines(slurp(out));
  for (std::string line; std::getline(lines, line);) {
    json m = json::parse(line, nullptr, false);
    if (m.is_discarded()) continue;
    run.messages.push_back(m);
    if (m.value("type", "") == "result") run.results[m["name"].get<std::string>()] = m["result"];
  }
  run.stderr_text = slurp(o.work_dir / "host.err");
  return run;
}

}  // namespace brenquist::host_testing
