// Start-up and memory bench of the real application under Xvfb (test build of the host, same code as the
// shipped one plus the page hook): time from starting the process to the first real screen, the memory of
// the host and its web-view processes at home, after the About tab and after every tab, and the CPU time
// the first screen and the About tab cost (a figure that depends less on what else the machine runs).
// Prints figures; asserts nothing about them.
//   startup_bench [runs]   (BRENQUIST_TEST_HOST: another build of the test host to measure)
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
namespace ht = brenquist::host_testing;

namespace {

double now_epoch_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The process and every descendant (the web view's processes are children of the host).
std::vector<pid_t> process_tree(pid_t root) {
  std::vector<pid_t> out{root};
  for (std::size_t i = 0; i < out.size(); ++i)
    for (pid_t c : ht::children_of(out[i])) out.push_back(c);
  return out;
}

struct Usage {
  double rss_mb = 0, cpu_s = 0;
};

Usage usage_of(pid_t root) {
  Usage u;
  const long tick = sysconf(_SC_CLK_TCK);
  for (pid_t pid : process_tree(root)) {
    const fs::path dir = fs::path("/proc") / std::to_string(pid);
    std::istringstream status(ht::slurp(dir / "status"));
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) u.rss_mb += std::stod(line.substr(6)) / 1024.0;
    const std::string stat = ht::slurp(dir / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::vector<std::string> f{std::istream_iterator<std::string>(rest), {}};
    if (f.size() > 12) u.cpu_s += (std::stod(f[11]) + std::stod(f[12])) / double(tick);  // utime, stime
  }
  return u;
}

std::string load_average() {
  std::istringstream in(ht::slurp("/proc/loadavg"));
  std::string one, five;
  in >> one >> five;
  return one + " / " + five;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* host_override = std::getenv("BRENQUIST_TEST_HOST");
  const fs::path host = host_override && *host_override ? fs::path(host_override) : fs::path(BQ_TEST_HOST);
  const std::string load_before = load_average();
  const fs::path root = fs::temp_directory_path() / ("bq-startup-bench-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  ht::Xvfb xvfb(root, 200 + getpid() % 300, 600);
  if (!xvfb.ok()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  std::vector<double> first_screen, tab_bar, about_images;
  std::map<std::string, std::vector<double>> rss;
  std::vector<double> about_cpu, first_screen_cpu;
  for (int run = 0; run < runs; ++run) {
    const fs::path work = root / ("run" + std::to_string(run)), data = work / "data";
    const fs::path kv = data / "app.brenquist.desktop" / "kv";
    fs::create_directories(kv);
    // First-run choices made, dark theme: the start a returning user sees.
    std::ofstream(kv / "locale-preference.json")
        << R"({"state":{"preference":"en","hasChosenLocale":true,"hasSeenAppIntro":true},"version":2})";
    std::ofstream(kv / "theme-preference.json") << R"({"state":{"preference":"dark"},"version":0})";
    std::map<std::string, Usage> at;
    const double started = now_epoch_ms();
    const auto result = ht::run_test_host({
        .host = host,
        .display = xvfb.display(),
        .work_dir = work,
        .data_home = data,
        .script = ht::page_script("", {fs::path(BQ_PAGES_DIR) / "common.js", fs::path(BQ_PAGES_DIR) / "startup.js"}),
        .limit = 120s,
        // Samples the processes in the quiet spell after each phase the page reports.
        .while_ready =
            [&](pid_t pid) {
              at["first-screen"] = usage_of(pid);  // the page says "ready" once the first screen is drawn
              const auto deadline = std::chrono::steady_clock::now() + 90s;
              while (std::chrono::steady_clock::now() < deadline && !at.count("all-tabs")) {
                std::istringstream lines(ht::slurp(work / "out.jsonl"));
                for (std::string line; std::getline(lines, line);) {
                  const json m = json::parse(line, nullptr, false);
                  if (m.is_discarded() || m.value("type", "") != "phase") continue;
                  const std::string name = m.value("name", "");
                  if (at.count(name)) continue;
                  std::this_thread::sleep_for(1500ms);  // inside the page's 2.5 s quiet spell
                  at[name] = usage_of(pid);
                }
                std::this_thread::sleep_for(50ms);
              }
            },
    });
    for (const auto& [name, u] : at) rss[name].push_back(u.rss_mb);
    if (at.count("first-screen")) first_screen_cpu.push_back(at["first-screen"].cpu_s);
    if (at.count("home") && at.count("about")) about_cpu.push_back(at["about"].cpu_s - at["home"].cpu_s);
    if (!result.results.count("first_screen_at")) {
      std::fprintf(stderr, "run %d: no first screen (%s)\n", run, result.stderr_text.c_str());
      continue;
    }
    if (result.results.count("error")) std::fprintf(stderr, "run %d: %s\n", run, result.results.at("error").dump().c_str());
    first_screen.push_back(result.results.at("first_screen_at").get<double>() - started);
    if (result.results.count("tab_bar_at")) tab_bar.push_back(result.results.at("tab_bar_at").get<double>() - started);
    if (result.results.count("about_images_ms")) about_images.push_back(result.results.at("about_images_ms").get<double>());
  }
  std::printf("load average (1 / 5 min) before the runs: %s, after: %s\n", load_before.c_str(), load_average().c_str());
  std::printf("time to the tab bar, median of %zu runs: %.0f ms\n", tab_bar.size(), median(tab_bar));
  std::printf("time to the first real screen (home drawn), median of %zu runs: %.0f ms\n", first_screen.size(),
              median(first_screen));
  std::printf("CPU time of the host and its web-view processes until then, median: %.2f s\n", median(first_screen_cpu));
  std::printf("About tab until its skin pictures are decoded, median: %.0f ms\n", median(about_images));
  for (const char* phase : {"home", "about", "all-tabs"})
    std::printf("RSS of the host and its web-view processes, %s: %.0f MB (median)\n", phase, median(rss[phase]));
  if (!rss["home"].empty() && !rss["about"].empty())
    std::printf("the About tab adds %.0f MB and %.2f CPU-seconds (medians)\n", median(rss["about"]) - median(rss["home"]),
                median(about_cpu));
  fs::remove_all(root);
  return 0;
}
