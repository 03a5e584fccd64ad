// Start-up and memory bench of the real application under Xvfb (test build of the host, same code as the
// shipped one plus the page hook): time from starting the process to the first real screen, the memory of
// the host and its web-view processes at home, after the About tab and after every tab, and the CPU time
// the first screen and the About tab cost (a figure that depends less on what else the machine runs).
// Prints figures; asserts nothing about them.
//   startup_bench [runs]   (BRENQUIST_TEST_HOST: another build of the test host to measure; several builds
//   separated by ':' are measured run by run in turn, [runs] each, so that a machine whose load drifts
//   weighs on every build alike)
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

// What one build gave over its runs.
struct Figures {
  std::vector<double> first_screen, tab_bar, about_images, about_cpu, first_screen_cpu;
  std::map<std::string, std::vector<double>> rss;
};

// One start of `host` over a fresh data folder under `work`, its figures added to `f`.
void measure_once(const fs::path& host, const fs::path& work, const std::string& display, Figures& f) {
  const fs::path data = work / "data";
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
      .display = display,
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
  for (const auto& [name, u] : at) f.rss[name].push_back(u.rss_mb);
  if (at.count("first-screen")) f.first_screen_cpu.push_back(at["first-screen"].cpu_s);
  if (at.count("home") && at.count("about")) f.about_cpu.push_back(at["about"].cpu_s - at["home"].cpu_s);
  if (!result.results.count("first_screen_at")) {
    std::fprintf(stderr, "%s: no first screen (%s)\n", work.string().c_str(), result.stderr_text.c_str());
    return;
  }
  if (result.results.count("error"))
    std::fprintf(stderr, "%s: %s\n", work.string().c_str(), result.results.at("error").dump().c_str());
  f.first_screen.push_back(result.results.at("first_screen_at").get<double>() - started);
  if (result.results.count("tab_bar_at")) f.tab_bar.push_back(result.results.at("tab_bar_at").get<double>() - started);
  if (result.results.count("about_images_ms")) f.about_images.push_back(result.results.at("about_images_ms").get<double>());
}

void print_figures(const Figures& f) {
  std::printf("time to the tab bar, median of %zu runs: %.0f ms\n", f.tab_bar.size(), median(f.tab_bar));
  std::printf("time to the first real screen (home drawn), median of %zu runs: %.0f ms\n", f.first_screen.size(),
              median(f.first_screen));
  std::printf("CPU time of the host and its web-view processes until then, median: %.2f s\n", median(f.first_screen_cpu));
  std::printf("About tab until its skin pictures are decoded, median: %.0f ms\n", median(f.about_images));
  auto rss = [&](const char* phase) {
    const auto it = f.rss.find(phase);
    return it == f.rss.end() ? std::vector<double>{} : it->second;
  };
  for (const char* phase : {"home", "about", "all-tabs"})
    std::printf("RSS of the host and its web-view processes, %s: %.0f MB (median)\n", phase, median(rss(phase)));
  if (!rss("home").empty() && !rss("about").empty())
    std::printf("the About tab adds %.0f MB and %.2f CPU-seconds (medians)\n", median(rss("about")) - median(rss("home")),
                median(f.about_cpu));
}

// The builds to measure: BRENQUIST_TEST_HOST (one path, or several separated by ':'), else this build's.
std::vector<fs::path> hosts_to_measure() {
  const char* value = std::getenv("BRENQUIST_TEST_HOST");
  std::vector<fs::path> hosts;
  std::istringstream list(value ? value : "");
  for (std::string path; std::getline(list, path, ':');)
    if (!path.empty()) hosts.emplace_back(path);
  if (hosts.empty()) hosts.emplace_back(BQ_TEST_HOST);
  return hosts;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::vector<fs::path> hosts = hosts_to_measure();
  const std::string load_before = load_average();
  const fs::path root = fs::temp_directory_path() / ("bq-startup-bench-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  ht::Xvfb xvfb(root, 200 + getpid() % 300, 600);
  if (!xvfb.ok()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  std::vector<Figures> figures(hosts.size());
  for (int run = 0; run < runs; ++run)
    for (std::size_t h = 0; h < hosts.size(); ++h)
      measure_once(hosts[h], root / ("run" + std::to_string(run) + "-" + std::to_string(h)), xvfb.display(), figures[h]);
  std::printf("load average (1 / 5 min) before the runs: %s, after: %s\n", load_before.c_str(), load_average().c_str());
  for (std::size_t h = 0; h < hosts.size(); ++h) {
    if (hosts.size() > 1) std::printf("\n%s\n", hosts[h].string().c_str());
    print_figures(figures[h]);
  }
  fs::remove_all(root);
  return 0;
}
