// End-to-end checks of the host: the real application in its own Xvfb display, driven by a page script
// that test builds inject (the shipped executable has no such hook), and looked at from outside with X
// tools.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <nlohmann/json.hpp>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;
using brenquist::host_testing::children_of;
using brenquist::host_testing::HostRun;
using brenquist::host_testing::slurp;
using brenquist::host_testing::spawn;
using brenquist::host_testing::wait_exit;
using brenquist::host_testing::Xvfb;

// Runs an X tool and returns its standard output. The exit status is dropped, so a tool that fails
// shows up only as empty or partial text that the caller's own expectations then reject. The
// capture file is named by process id alone, so each call reuses the same path: it is removed
// after reading, and two calls must not overlap.
std::string run_capture(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  fs::path out = fs::temp_directory_path() / ("bq-e2e-cap-" + std::to_string(getpid()));
  pid_t pid = spawn(argv, env, out);
  if (pid < 0) return "";
  wait_exit(pid, 30s);
  std::string text = slurp(out);
  fs::remove(out);
  return text;
}

// The X server, its display name and the scratch folder are static, so one Xvfb serves the whole
// suite. The tests keep apart by giving each its own data folder under root_. A test that reuses
// another's folder would start with that test's stored keys.
class HostWindow : public ::testing::Test {
 protected:
  static inline std::unique_ptr<Xvfb> xvfb_;
  static inline std::string display_;
  static inline fs::path root_;

  // The process id tells concurrent test processes apart, in the folder name and in the display
  // number: 90 + pid % 200 lies between 90 and 289, so pid 12345 gives display 235. The folder is
  // emptied first because process ids recur, and a leftover store would change what the host reads
  // at start.
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("bq-e2e-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // A display number nobody uses.
    xvfb_ = std::make_unique<Xvfb>(root_, 90 + getpid() % 200, 600);
    display_ = xvfb_->display();
  }
  static void TearDownTestSuite() {
    // The Xvfb object was given root_ to work in, so it is destroyed before that folder is
    // deleted.
    xvfb_.reset();
    fs::remove_all(root_);
  }

  // A fatal failure in SetUp makes GoogleTest skip the test body, so without a display each test
  // reports this one cause instead of a string of host failures.
  void SetUp() override { ASSERT_TRUE(xvfb_ && xvfb_->ok()) << "Xvfb did not start"; }

  using Run = HostRun;

  // Runs the test host with a page script until the script asks it to quit.
  // `values` reaches the page script as the constant BQ; `env` adds to the host's environment.
  Run run_host(const std::string& page_script, const fs::path& data_home,
               const std::function<void(pid_t)>& while_ready = nullptr, const json& values = json::object(),
               const std::map<std::string, std::string>& env = {}) {
    // Every run logs opened URLs to the same file under root_, so a test that checks the log has
    // to delete it first. Entries of `env` are copied over this map afterwards, so a test's own
    // value wins over the default.
    std::map<std::string, std::string> host_env = {{"BRENQUIST_TEST_OPENER_LOG", (root_ / "opened.txt").string()}};
    for (const auto& [k, v] : env) host_env[k] = v;
    // The page script is made of three parts in order: the BQ constant, common.js, then the test's
    // own file, so the later parts can use what the earlier ones define. JSON text is also a valid
    // JavaScript expression, which is why values.dump() can be pasted in as the constant's value.
    Run run = brenquist::host_testing::run_test_host({
        .host = BQ_TEST_HOST,
        .display = display_,
        .work_dir = root_,
        .data_home = data_home,
        .script = brenquist::host_testing::page_script(
            "const BQ = " + values.dump() + ";\n",
            {fs::path(BQ_PAGES_DIR) / "common.js", fs::path(BQ_PAGES_DIR) / page_script}),
        .env = host_env,
        .limit = 90s,
        .while_ready = while_ready,
    });
    // ASSERT_ macros return void and cannot be used in a function that returns a value, so a
    // failed start is only recorded here. Callers must still assert on run.status before they rely
    // on the results.
    EXPECT_GT(run.pid, 0);
    return run;
  }
};

// Every file and folder under `dir`, by its path relative to `dir`.
std::set<std::string> tree_of(const fs::path& dir) {
  // The set is ordered by path, so two snapshots compare equal whatever order the directory is
  // walked in. Only names are recorded: a file rewritten in place would not show.
  std::set<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    out.insert(fs::relative(entry.path(), dir).string());
  return out;
}

TEST_F(HostWindow, BridgeCommandsPluginsEventsAndStorageWorkAndSurviveARestart) {
  fs::path data = root_ / "data";
  const fs::path exe_dir = fs::path(BQ_TEST_HOST).parent_path();
  // Taken before the first run and compared after the second, so anything either run leaves beside
  // the executable shows up as an extra path.
  const std::set<std::string> exe_dir_before = tree_of(exe_dir);
  // The log is shared by all runs of the suite, and the exact comparison further down would fail
  // on lines left by an earlier test.
  fs::remove(root_ / "opened.txt");
  std::string window_geometry, size_hints, icon;
  // The callback runs while the host is up, which is the only time its window can be inspected.
  // What it finds goes into the captured strings and is checked after the host has ended; if the
  // callback never runs they stay empty and the window checks fail.
  Run first = run_host("first-run.js", data, [&](pid_t) {
    // Look at the window from outside while the page waits.
    std::string tree = run_capture({"/usr/bin/xwininfo", "-root", "-tree"}, {{"DISPLAY", display_}});
    std::smatch m;
    // Group 1 is the window id, group 2 the width and group 3 the height. A line such as 0x200003
    // "Brenquist": ("a" "B")  1100x800+0+0 yields 0x200003, 1100 and 800. The id is needed for the
    // xprop calls below.
    std::regex line(R"((0x[0-9a-f]+) "Brenquist": \([^)]*\)\s+(\d+)x(\d+)\+)");
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line); it != std::sregex_iterator(); ++it) {
      if ((*it)[2] == "10") continue;  // the toolkit's hidden leader window
      window_geometry = (*it)[2].str() + "x" + (*it)[3].str();
      size_hints = run_capture({"/usr/bin/xprop", "-id", (*it)[1].str(), "WM_NORMAL_HINTS"}, {{"DISPLAY", display_}});
      // xprop prints the icon's pixels as well, so only the first 200 characters are kept: enough
      // for the size heading, and short enough for a failure message.
      icon = run_capture({"/usr/bin/xprop", "-id", (*it)[1].str(), "_NET_WM_ICON"}, {{"DISPLAY", display_}}).substr(0, 200);
    }
    run_capture({"/usr/bin/import", "-window", "root", (fs::path(BQ_ARTIFACTS_DIR) / "main-window.png").string()},
                {{"DISPLAY", display_}});
    // This must be the last step of the callback: the key e2e-release is put straight into the
    // store's folder, so the page cannot see it before the inspections above are done. The
    // temporary stream closes at the end of its statement, which flushes the file.
    fs::create_directories(data / "app.brenquist.desktop" / "kv");
    std::ofstream(data / "app.brenquist.desktop" / "kv" / "e2e-release.json") << "go";
  });
  ASSERT_EQ(first.status, 0) << first.stderr_text;
  // Results are read through a non-const reference, where looking up a missing key yields null. A
  // step the page script never reported therefore fails its comparison instead of breaking the
  // test.
  auto& r = first.results;

  EXPECT_EQ(r["page"]["href"], "brenquist://app/");
  EXPECT_EQ(r["page"]["title"], "Brenquist");
  EXPECT_EQ(r["page"]["hostGlobal"], true);
  EXPECT_EQ(r["page"]["secure"], true);
  EXPECT_EQ(r["page"]["subtle"], true);

  EXPECT_EQ(r["kv_set"], json({{"ok", true}, {"value", nullptr}}));
  // The value mixes Vietnamese, Chinese, quotes and a closing script tag, so it comes back
  // unchanged only if every step between page and disk keeps UTF-8 and escapes properly. The
  // second run reads the same value again from disk.
  EXPECT_EQ(r["kv_get"], json({{"ok", true}, {"value", "Xin chào – 象棋 ✓ \"quoted\" </script>"}}));
  // A key that was never written is a success with null, not an error. The same answer is expected
  // after kv_remove in the second run.
  EXPECT_EQ(r["kv_get_absent"], json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(r["kv_invalid"], json({{"ok", false}, {"error", "invalid kv key"}}));
  EXPECT_EQ(r["unknown"], json({{"ok", false}, {"error", "Command kv_gets not found"}}));
  EXPECT_EQ(r["missing_arg"],
            json({{"ok", false},
                  {"error", "invalid args `value` for command `kv_set`: command kv_set missing required key value"}}));
  EXPECT_EQ(r["wrong_type"]["error"],
            "invalid args `id` for command `http_read_cdn_chunk`: invalid type: string \"1\", expected u64");
  EXPECT_EQ(r["version"], json({{"ok", true}, {"value", "1.2.9"}}));
  EXPECT_EQ(r["refused_plugin"]["ok"], false);
  EXPECT_NE(r["refused_plugin"]["error"].get<std::string>().find("not allowed"), std::string::npos);
  EXPECT_EQ(r["tray"], json({{"ok", false}, {"error", "plugin tray not found"}}));
  EXPECT_EQ(r["open_file_url"],
            json({{"ok", false}, {"error", "url not allowed on the configured scope: file:///etc/passwd"}}));
  EXPECT_EQ(r["open_https"],
            json({{"ok", false},
                  {"error", "url not opened: not started by the user (a click or a key press): https://brenquist.app/e2e"}}));
  EXPECT_EQ(r["open_after_click"], json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(r["inner_size"]["value"], json({{"width", 1100}, {"height", 800}}));

  // One refusal text covers both a call without the token and a call made from a frame. The frame
  // also has no bridge object of its own, hence the "undefined" between the two checks.
  const json refused = {{"ok", false}, {"error", "bridge call refused: only the main frame of the built-in page may call"}};
  EXPECT_EQ(r["foreign_calls"]["noToken"], refused) << r["foreign_calls"];
  EXPECT_EQ(r["foreign_calls"]["frameBridge"], "undefined") << r["foreign_calls"];
  EXPECT_EQ(r["foreign_calls"]["fromFrame"], refused) << r["foreign_calls"];

  // Exactly one delivery is expected: zero would mean the event was lost, two that it was
  // delivered twice.
  EXPECT_EQ(r["event"]["got"].size(), 1u) << r["event"];
  EXPECT_EQ(r["event"]["same"], true) << r["event"];

  EXPECT_EQ(r["fetch_route"]["status"], 200);
  EXPECT_EQ(r["fetch_route"]["index"], true);
  EXPECT_EQ(r["local_storage"], "kept");
  EXPECT_EQ(r["navigation"], "brenquist://app/") << "a file URL replaced the page";

  // The opener saw the https URL opened after the user's click and the link the user clicked, and nothing
  // else: not the calls, clicks and navigations the script made by itself.
  EXPECT_EQ(slurp(root_ / "opened.txt"), "https://brenquist.app/e2e\nhttps://brenquist.app/clicked\n");

  // The window: 1100 by 800, no smaller than 800 by 600.
  EXPECT_EQ(window_geometry, "1100x800");
  EXPECT_NE(size_hints.find("minimum size: 800 by 600"), std::string::npos) << size_hints;
  EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon;
  EXPECT_TRUE(fs::exists(fs::path(BQ_ARTIFACTS_DIR) / "main-window.png"));

  // The web view's data sits in the application data folder.
  EXPECT_TRUE(fs::exists(data / "app.brenquist.desktop" / "webview"));

  // A new process on the same data folder, so whatever it reads must have come from disk. The
  // removal is checked within this run, after the kept value has been read.
  Run second = run_host("restart.js", data);
  ASSERT_EQ(second.status, 0) << second.stderr_text;
  EXPECT_EQ(second.results["kv_get"], json({{"ok", true}, {"value", "Xin chào – 象棋 ✓ \"quoted\" </script>"}}));
  EXPECT_EQ(second.results["local_storage"], "kept");
  EXPECT_EQ(second.results["kv_remove"], json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(second.results["kv_get_removed"], json({{"ok", true}, {"value", nullptr}}));

  EXPECT_EQ(tree_of(exe_dir), exe_dir_before) << "the host wrote beside its executable";
}

// The stored preferences reach the first page before it runs, exactly as stored; a page loaded later
// (a reload) asks the host itself, since the first page may have changed them.
TEST_F(HostWindow, TheStoredPreferencesAreHandedToTheFirstPageOnly) {
  const fs::path data = root_ / "start-values-data";
  const fs::path kv = data / "app.brenquist.desktop" / "kv";
  // The store is filled by hand before the host starts, because the values under test are those
  // already on disk when the first page loads.
  fs::create_directories(kv);
  const std::string theme = R"({"state":{"preference":"dark"},"version":0})";
  // The bytes E2 80 A8 are U+2028, a line separator that older JavaScript did not allow inside a
  // string literal, and the closing tag would end an inline script early. Either one breaks a
  // hand-over that pastes the stored text into a script without escaping it.
  const std::string locale = "{\"state\":{\"name\":\"</script> \xE2\x80\xA8 象棋\"},\"version\":1}";
  std::ofstream(kv / "theme-preference.json") << theme;
  std::ofstream(kv / "locale-preference.json") << locale;
  std::ofstream(kv / "e2e-other.json") << "not a preference";
  Run run = run_host("start-values.js", data);
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const json& first = run.results["first_load"];
  ASSERT_TRUE(first.is_object()) << first.dump();
  // Both values are compared as strings, not as parsed JSON, so reformatting or reordering the
  // stored text on the way would fail here.
  EXPECT_EQ(first["theme-preference"], theme);
  EXPECT_EQ(first["locale-preference"], locale);
  EXPECT_TRUE(first["play-history"].is_null()) << "a store never written is handed as absent";
  EXPECT_FALSE(first.contains("e2e-other")) << "only the interface's stores are handed over";
  EXPECT_EQ(run.results["after_reload"], "absent");
}

// The application is single-instance on the session bus: a second start brings the running window to the
// front and ends, instead of a second host writing the same store. (Test builds run side by side unless
// BRENQUIST_TEST_SINGLE_INSTANCE=1, as here.)
TEST_F(HostWindow, ASecondStartBringsTheRunningWindowForwardAndEnds) {
  const fs::path bus = root_ / "session-bus";
  // A private bus, so the test neither meets nor disturbs a host on the user's own session. With
  // --nofork the spawned pid is the daemon itself, which the kill and wait at the end depend on.
  pid_t daemon = spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus.string()},
                       {}, "/dev/null", root_ / "dbus.err");
  ASSERT_GT(daemon, 0);
  // Waits up to 100 × 50 ms, about five seconds, for the bus socket to appear. A host started
  // earlier would find no bus to register on.
  for (int i = 0; i < 100 && !fs::exists(bus); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(fs::exists(bus)) << slurp(root_ / "dbus.err");
  // Both hosts must get the same two variables: the first through run_host's `env`, the second
  // through the copy made in the callback. With different bus addresses they could not find each
  // other.
  const std::map<std::string, std::string> single = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus.string()},
                                                     {"BRENQUIST_TEST_SINGLE_INSTANCE", "1"}};
  const fs::path data = root_ / "single-data";
  // Stays empty if the callback never runs or the second host does not end within its time limit,
  // and an empty optional never equals 0. The -1 in `windows` likewise tells "not counted" from
  // "no window".
  std::optional<int> second_status;
  int windows = -1;
  Run first = run_host("single.js", data, [&](pid_t) {
    std::map<std::string, std::string> env = single;
    env["DISPLAY"] = display_;
    env["XDG_DATA_HOME"] = data.string();
    // Started directly instead of through run_host, so the display and data folder have to be set
    // by hand. The data folder is the first host's, as it would be for a real second start.
    pid_t second = spawn({BQ_TEST_HOST}, env, "/dev/null", root_ / "second.err");
    second_status = wait_exit(second, 60s);
    std::string tree = run_capture({"/usr/bin/xwininfo", "-root", "-tree"}, {{"DISPLAY", display_}});
    std::regex line(R"("Brenquist": \([^)]*\)\s+(\d+)x(\d+)\+)");
    windows = 0;
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line); it != std::sregex_iterator(); ++it)
      windows += (*it)[1] != "10";  // not the toolkit's hidden leader window
    fs::create_directories(data / "app.brenquist.desktop" / "kv");
    std::ofstream(data / "app.brenquist.desktop" / "kv" / "e2e-release.json") << "go";
  }, json::object(), single);
  ::kill(daemon, SIGTERM);
  // The daemon is stopped before any assertion on the outcome, since a failing ASSERT returns from
  // the test at once and would leave it running.
  wait_exit(daemon, 10s);
  EXPECT_EQ(second_status, 0) << slurp(root_ / "second.err");
  EXPECT_EQ(windows, 1) << "a second window opened";
  ASSERT_EQ(first.status, 0) << first.stderr_text;
  EXPECT_EQ(first.results["activated_again"], true) << "the running window was not brought forward";
}

// Two hosts on one data folder, with no session bus between them (two login sessions of one user): the
// second says the folder is in use and ends, writing nothing; the first keeps its window and store.
TEST_F(HostWindow, ASecondHostOnTheSameDataFolderSaysItIsInUseAndWritesNothing) {
  const fs::path data = root_ / "locked-data";
  const fs::path app_dir = data / "app.brenquist.desktop";
  // Had the second host run its page, this script would have written a key of its own.
  const fs::path second_script = root_ / "second-writes.js";
  std::ofstream(second_script) << "window.__BRENQUIST_IPC__.invoke('kv_set', {key: 'second-wrote', value: 'x'});";
  std::optional<int> second_status;
  std::string second_err;
  Run first = run_host("single.js", data, [&](pid_t) {
    // The bus address names a socket that does not exist, so the two hosts cannot meet over the
    // bus and only the shared data folder is left to tell the second that another is running.
    pid_t second = spawn({BQ_TEST_HOST},
                         {{"DISPLAY", display_}, {"XDG_DATA_HOME", data.string()},
                          {"BRENQUIST_TEST_SCRIPT", second_script.string()},
                          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root_ / "no-bus").string()}},
                         "/dev/null", root_ / "locked-second.err");
    second_status = wait_exit(second, 60s);
    second_err = slurp(root_ / "locked-second.err");
    // The first host is held for another second after the second has ended, so its clean exit
    // status shows that it outlived the attempt.
    std::this_thread::sleep_for(1s);
    fs::create_directories(app_dir / "kv");
    std::ofstream(app_dir / "kv" / "e2e-release.json") << "go";
  });
  ASSERT_EQ(first.status, 0) << first.stderr_text;
  // 101 is the status of a start that failed, as in the test without a display, so the message is
  // checked as well to tell the two causes apart.
  EXPECT_EQ(second_status, 101) << second_err;
  EXPECT_NE(second_err.find("is in use by another running Brenquist"), std::string::npos) << second_err;
  EXPECT_FALSE(fs::exists(app_dir / "kv" / "second-wrote.json")) << "the second host wrote to the store";
}

TEST_F(HostWindow, WithoutADisplayStartUpFailsWithStatus101) {
  fs::path err = root_ / "nodisplay.err";
  pid_t pid = spawn({BQ_SHIPPED_HOST},
                    {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_DATA_HOME", (root_ / "nd").string()}},
                    "/dev/null", err);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(wait_exit(pid, 60s), 101);
  EXPECT_NE(slurp(err).find("error while running the application: cannot open display"), std::string::npos)
      << slurp(err);
}

// The web view draws on the processor. The host loads no GL driver; its web view's processes get GTK's
// GL probe and WebKit's compositing off in place of the user's values (the web process then opens only
// the EGL display it cannot start without, not GLX as well), and nothing else of the host's own set-up
// (the EGL override it uses while opening the display).
TEST_F(HostWindow, TheHostLoadsNoGlDriverAndItsWebProcessesProbeNoGlx) {
  const fs::path data = root_ / "no-gl-data";
  std::string host_maps;
  std::map<pid_t, std::string> child_maps, child_environ;
  Run run = run_host("first-screen.js", data, [&](pid_t host) {
    // /proc entries vanish with their process, so the maps and environments are copied while the
    // host is still up and examined after it has ended.
    host_maps = slurp(fs::path("/proc") / std::to_string(host) / "maps");
    for (pid_t child : children_of(host)) {
      child_maps[child] = slurp(fs::path("/proc") / std::to_string(child) / "maps");
      std::string environ = slurp(fs::path("/proc") / std::to_string(child) / "environ");
      // Entries in /proc/<pid>/environ are separated by NUL bytes. Turning these into newlines and
      // putting one in front frames each entry, so a search for "\nGDK_GL=disable\n" matches the
      // whole entry and not a longer name or value that contains it.
      std::replace(environ.begin(), environ.end(), '\0', '\n');
      child_environ[child] = "\n" + environ;
    }
    fs::create_directories(data / "app.brenquist.desktop" / "kv");
    std::ofstream(data / "app.brenquist.desktop" / "kv" / "e2e-release.json") << "go";
  }, json::object(), {{"GDK_GL", "no-such-flag"}, {"__EGL_VENDOR_LIBRARY_FILENAMES", ""}});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(run.results["shown"], true) << "the language screen was drawn";
  // An empty text would pass the "no driver found" search below without proving anything, so it
  // has to be ruled out first.
  ASSERT_FALSE(host_maps.empty());
  // GL vendor libraries (libEGL_mesa, libGLX_nvidia, ...), DRI drivers and the compiler they load.
  const std::regex gl_driver(R"((/dri/|libLLVM|libEGL_|libGLX_)[^/\n]*\.so)");
  std::smatch found;
  // The underscore in the pattern matters: libEGL_mesa.so.0 counts as a vendor driver, while the
  // dispatch library libEGL.so.1 does not match and may be loaded.
  EXPECT_FALSE(std::regex_search(host_maps, found, gl_driver)) << found.str();
  ASSERT_FALSE(child_environ.empty()) << "the web view's processes run under the host";
  // Narrower than the host's pattern, because the web process does open an EGL display and so may
  // load an EGL vendor library; only GLX vendors are ruled out for it.
  const std::regex glx_vendor(R"(libGLX_[^/\n]*\.so)");
  for (const auto& [pid, maps] : child_maps) {
    ASSERT_FALSE(maps.empty()) << pid;
    EXPECT_FALSE(std::regex_search(maps, found, glx_vendor)) << pid << ": " << found.str();
  }
  // The run set GDK_GL to "no-such-flag", so finding "disable" shows the user's value was
  // replaced. The last search ends at the equals sign, so the override is caught whatever its
  // value, even an empty one.
  for (const auto& [pid, environ] : child_environ) {
    EXPECT_NE(environ.find("\nGDK_GL=disable\n"), std::string::npos) << pid;
    EXPECT_NE(environ.find("\nWEBKIT_DISABLE_COMPOSITING_MODE=1\n"), std::string::npos) << pid;
    EXPECT_EQ(environ.find("\n__EGL_VENDOR_LIBRARY_FILENAMES="), std::string::npos) << pid;
  }
}

// Without a session bus to be found (none given, none that can be started: no dbus-launch on the path),
// the host and its web view's processes are told at once that there is none, instead of each library
// trying to start one again; the window comes up as before.
TEST_F(HostWindow, WithNoSessionBusToBeFoundItsProcessesAreToldThereIsNone) {
  const fs::path data = root_ / "no-bus-data";
  const fs::path empty_path = root_ / "empty-path";
  // An existing but empty folder serves as the whole PATH, so no dbus-launch can be found.
  // XDG_RUNTIME_DIR is blanked too, since a session bus socket is commonly looked for there.
  fs::create_directories(empty_path);
  std::map<pid_t, std::string> child_environ;
  Run run = run_host("first-screen.js", data, [&](pid_t host) {
    for (pid_t child : children_of(host)) {
      std::string environ = slurp(fs::path("/proc") / std::to_string(child) / "environ");
      std::replace(environ.begin(), environ.end(), '\0', '\n');
      child_environ[child] = "\n" + environ;
    }
    fs::create_directories(data / "app.brenquist.desktop" / "kv");
    std::ofstream(data / "app.brenquist.desktop" / "kv" / "e2e-release.json") << "go";
  }, json::object(), {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", ""}, {"PATH", empty_path.string()}});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(run.results["shown"], true) << "the language screen was drawn";
  ASSERT_FALSE(child_environ.empty()) << "the web view's processes run under the host";
  // /dev/null is not a directory, so no socket can exist below it and a connection to this address
  // fails at once.
  for (const auto& [pid, environ] : child_environ)
    EXPECT_NE(environ.find("\nDBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus\n"), std::string::npos) << pid;
}

TEST_F(HostWindow, TheShippedExecutableHasNoTestHooks) {
  std::string binary = slurp(BQ_SHIPPED_HOST);
  for (const char* hook : {"BRENQUIST_TEST_SCRIPT", "BRENQUIST_TEST_OPENER_LOG", "BRENQUIST_TEST_DEV_SERVER_CERT", "brenquistTest"})
    EXPECT_EQ(binary.find(hook), std::string::npos) << hook;
  // The control for the search above: the same kind of lookup does find a hook name in the test
  // build, so its absence from the shipped file means something.
  std::string test_binary = slurp(BQ_TEST_HOST);
  EXPECT_NE(test_binary.find("BRENQUIST_TEST_SCRIPT"), std::string::npos);
}

// Does not use the HostWindow fixture: the host is meant to stop for want of a display, so neither
// Xvfb nor root_ is needed.
TEST(MovedExecutable, FindsTheLibrariesShippedBesideIt) {
  const fs::path built(BQ_SHIPPED_HOST);
  if (!fs::exists(built.parent_path() / "libonnxruntime.so.1")) GTEST_SKIP() << "no library ships beside this host";
  const fs::path moved = fs::temp_directory_path() / ("bq-moved-" + std::to_string(getpid()));
  fs::remove_all(moved);
  fs::create_directories(moved);
  fs::copy_file(built, moved / "brenquist");
  fs::copy_file(built.parent_path() / "libonnxruntime.so.1", moved / "libonnxruntime.so.1");
  // Without a display it stops at once with status 101, after the loader has found its libraries.
  pid_t pid = spawn({(moved / "brenquist").string()},
                    {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"LD_DEBUG", "libs"},
                     {"XDG_DATA_HOME", (moved / "data").string()}},
                    "/dev/null", moved / "err.txt");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(wait_exit(pid, 60s), 101);
  std::string log = slurp(moved / "err.txt");
  // The full path is searched for, so the library must have come from the new folder; loading the
  // copy in the build folder would log another path.
  EXPECT_NE(log.find("calling init: " + (moved / "libonnxruntime.so.1").string()), std::string::npos)
      << log.substr(0, 2000);
  fs::remove_all(moved);
}

// The URL of a file of the built interface whose name matches `pattern` (the first in name order);
// nullopt when this host was built without the interface.
std::optional<std::string> built_asset(const std::string& pattern) {
  fs::path dir = fs::path(BQ_UI_DIST) / "assets";
  if (!fs::is_directory(dir)) return std::nullopt;
  // Directory order is unspecified, so the names are sorted in a set and the first is taken:
  // move-a.wav is chosen over move-b.wav every time. The pattern has to match the whole file name.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (std::regex_match(e.path().filename().string(), std::regex(pattern))) names.insert(e.path().filename().string());
  if (names.empty()) return std::nullopt;
  return "/assets/" + *names.begin();
}

TEST_F(HostWindow, AMoveSoundOfTheInterfacePlaysWithoutAClick) {
  auto wav = built_asset(R"(move-.*\.wav)");
  if (!wav) GTEST_SKIP() << "this host was built without the interface";
  Run run = run_host("sound.js", root_ / "sound-data", nullptr, {{"soundUrl", *wav}});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const json& r = run.results["sound"];
  ASSERT_TRUE(r.is_object()) << r;
  EXPECT_EQ(r["playError"], nullptr) << r;
  EXPECT_EQ(r["mediaError"], nullptr) << r;
  const json& events = r["events"];
  EXPECT_NE(std::find(events.begin(), events.end(), "playing"), events.end()) << r;
  // "ended" must be the last event, so the sound played through and nothing followed. The test for
  // an empty list comes first because back() is undefined on an empty array.
  EXPECT_FALSE(events.empty() || events.back() != "ended") << r;
  // A missing duration reads as 0.0, which fails the comparison instead of throwing.
  EXPECT_GT(r.value("duration", 0.0), 0.05) << r;
  EXPECT_EQ(r["src"], "brenquist://app" + *wav) << "the page sees the URL it gave";
}

// Pixels lie row by row from the top left, so (x, y) is at y * width + x: in a picture 800 wide,
// (3, 2) is entry 1603. at() does not check its range; callers must keep x and y inside the
// picture.
struct Pixels {
  int width = 0, height = 0;
  std::vector<std::array<int, 3>> rgb;
  const std::array<int, 3>& at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

std::optional<Pixels> load_png(const fs::path& path) {
  GError* error = nullptr;
  // The type is detected from the file's content, so another format saved under a .png name is
  // turned down. The returned format belongs to gdk-pixbuf and is not freed.
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), nullptr, nullptr);
  if (!format || std::string(gdk_pixbuf_format_get_name(format)) != "png") return std::nullopt;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (!pixbuf) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  Pixels p;
  p.width = gdk_pixbuf_get_width(pixbuf);
  p.height = gdk_pixbuf_get_height(pixbuf);
  // Rows can be padded, so a row starts at y * stride and not at y * width * channels: three RGB
  // pixels take 9 bytes, but with a stride of 12 the next row begins at byte 12. A fourth channel,
  // if present, is skipped.
  int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const guchar* px = data + y * stride + x * channels;
      p.rgb.push_back({px[0], px[1], px[2]});
    }
  // `data` points into the pixbuf, so the reference is dropped only after every pixel has been
  // copied.
  g_object_unref(pixbuf);
  return p;
}

TEST_F(HostWindow, BoardPicturesLandInDownloadsWithTheirPiecesAndNeverReplaceAFile) {
  auto board = built_asset(R"(board-.*\.webp)");
  auto red_king = built_asset(R"(red_king-.*\.webp)"), black_king = built_asset(R"(black_king-.*\.webp)");
  auto red_rook = built_asset(R"(red_rook-.*\.webp)"), black_rook = built_asset(R"(black_rook-.*\.webp)");
  if (!board || !red_king || !black_king || !red_rook || !black_rook)
    GTEST_SKIP() << "this host was built without the interface";
  // A home of its own whose Downloads folder has a localised name and does not exist yet.
  fs::path home = root_ / "picture-home", config = root_ / "picture-config";
  fs::create_directories(home);
  fs::create_directories(config);
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Tải xuống\"\n";
  const fs::path downloads = home / "Tải xuống";
  // Columns run from 0 to 8 and rows from 0 to 9, so the two rooks stand in opposite corners and
  // the kings on the middle column of the first and last rows. A shifted, flipped or wrongly
  // scaled grid would miss some of these squares.
  json pieces = json::array({{{"url", *red_king}, {"col", 4}, {"row", 9}},
                             {{"url", *black_king}, {"col", 4}, {"row", 0}},
                             {{"url", *red_rook}, {"col", 0}, {"row", 9}},
                             {{"url", *black_rook}, {"col", 8}, {"row", 0}}});
  Run run = run_host("picture.js", root_ / "picture-data", nullptr, {{"boardUrl", *board}, {"pieces", pieces}},
                     {{"HOME", home.string()}, {"XDG_CONFIG_HOME", config.string()}});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const json& r = run.results["picture"];
  ASSERT_TRUE(r.contains("first")) << r;

  const fs::path first = downloads / "Ván cờ – e2e.png", second = downloads / "Ván cờ – e2e (2).png",
                 bare_file = downloads / "bare board.png";
  EXPECT_EQ(r["first"], json({{"ok", true}, {"value", first.string()}}));
  EXPECT_EQ(r["second"], json({{"ok", true}, {"value", second.string()}})) << "the first file was replaced";
  EXPECT_EQ(r["bare"], json({{"ok", true}, {"value", bare_file.string()}}));
  EXPECT_EQ(r["not_png"], json({{"ok", false}, {"error", "picture data is not a PNG image"}}));
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(downloads)) names.insert(e.path().filename().string());
  // An exact set, so neither the refused non-PNG data nor a temporary file may be left in the
  // folder.
  EXPECT_EQ(names, (std::set<std::string>{"Ván cờ – e2e.png", "Ván cờ – e2e (2).png", "bare board.png"}));
  for (const fs::path& outside : {home / "bare board.png", root_ / "bare board.png", home / "Downloads"})
    EXPECT_FALSE(fs::exists(outside)) << outside;
  EXPECT_EQ(slurp(first), slurp(second));

  auto full = load_png(first), bare = load_png(bare_file);
  ASSERT_TRUE(full && bare) << "not valid PNG files";
  ASSERT_EQ(full->width, r["width"].get<int>());
  ASSERT_EQ(full->height, r["height"].get<int>());
  // The two pictures are compared below by the same coordinates and the same index, which is valid
  // only if their sizes are equal.
  ASSERT_EQ(bare->width, full->width);
  ASSERT_EQ(bare->height, full->height);

  // The board is there: the picture is not one flat colour.
  std::set<int> colours;
  // Packs each pixel into one number so that distinct colours can be counted: (255, 128, 0)
  // becomes 0xFF8000.
  for (const auto& px : bare->rgb) colours.insert((px[0] << 16) | (px[1] << 8) | px[2]);
  EXPECT_GT(colours.size(), 200u) << "a blank picture";

  // Every piece is there: inside its square the picture differs clearly from the bare board; outside
  // the squares the two are the same.
  std::vector<bool> in_piece(full->rgb.size(), false);
  for (const auto& rect : r["rects"]) {
    int x0 = rect["x"], y0 = rect["y"], w = rect["w"], h = rect["h"];
    double diff = 0;
    int n = 0;
    // The square is widened by one pixel on each side to take in edges blurred by rounding: x0 =
    // 10 and w = 40 cover 9 to 50. For a piece at the border this can leave the picture, so such
    // pixels are skipped.
    for (int y = y0 - 1; y <= y0 + h; ++y)
      for (int x = x0 - 1; x <= x0 + w; ++x) {
        if (x < 0 || y < 0 || x >= full->width || y >= full->height) continue;
        // Marked before the middle test, so the whole widened square is exempt from the final
        // comparison while only its centre counts towards the difference. With w = 40 the centre
        // reaches 10 pixels either side of the midpoint.
        in_piece[static_cast<std::size_t>(y) * full->width + x] = true;
        // the disc fills the middle of the square
        if (std::abs(x - (x0 + w / 2)) > w / 4 || std::abs(y - (y0 + h / 2)) > h / 4) continue;
        for (int c = 0; c < 3; ++c) diff += std::abs(full->at(x, y)[c] - bare->at(x, y)[c]);
        ++n;
      }
    ASSERT_GT(n, 0);
    // `diff` sums three channels over n pixels, so dividing by 3n gives the mean change per
    // channel on a scale of 0 to 255. The assertion before it keeps n from being zero.
    EXPECT_GT(diff / (3.0 * n), 12.0) << "no piece at " << rect;
  }
  std::size_t differing = 0;
  // Outside the squares the match must be exact: one changed pixel there fails the test.
  for (std::size_t i = 0; i < full->rgb.size(); ++i)
    if (!in_piece[i] && full->rgb[i] != bare->rgb[i]) ++differing;
  EXPECT_EQ(differing, 0u);
}

#ifdef BQ_DEV_CA_PEM
// Returns -1 both when the program cannot be started and when it does not end in time, so a caller
// comparing with 0 treats either as a failure.
int run_status(const std::vector<std::string>& argv, const fs::path& err = "/dev/null") {
  pid_t pid = spawn(argv, {}, "/dev/null", err);
  if (pid < 0) return -1;
  return wait_exit(pid, 60s).value_or(-1);
}

// Binding to port 0 lets the kernel pick an unused port, and getsockname reads back which one. The
// socket is closed again so that the server under test can bind the port itself.
int free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Probes with a plain TCP connection and no TLS handshake, so it tells only that something is
// listening, not which certificate it presents.
bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}
#endif

TEST_F(HostWindow, TheLocalProfileTrustsOnlyTheLoopbackServerTheDevelopmentCaSigned) {
#ifndef BQ_DEV_CA_PEM
  GTEST_SKIP() << "the deployment profile of this build has no development CA";
#else
  // The CA's private key must lie beside its certificate under the name ca.key, or signing the
  // server certificate below fails.
  const fs::path ca(BQ_DEV_CA_PEM), ca_key = fs::path(BQ_DEV_CA_PEM).parent_path() / "ca.key";
  const fs::path dir = root_ / "tls";
  fs::create_directories(dir);
  auto p = [&](const char* name) { return (dir / name).string(); };
  std::ofstream(dir / "ext.cnf") << "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
                                    "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n";
  // A server certificate of the development CA, and a stranger's certificate for the same host.
  ASSERT_EQ(run_status({"/usr/bin/openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-subj", "/CN=localhost", "-keyout", p("leaf.key"), "-out", p("leaf.csr")}),
            0);
  ASSERT_EQ(run_status({"/usr/bin/openssl", "x509", "-req", "-in", p("leaf.csr"), "-CA", ca.string(), "-CAkey",
                        ca_key.string(), "-set_serial", "4242", "-days", "2", "-sha256", "-extfile", p("ext.cnf"),
                        "-out", p("leaf.pem")}),
            0);
  // Self-signed, but with the same subject and the same DNS name as the other certificate, so a
  // refusal cannot be put down to a wrong host name.
  ASSERT_EQ(run_status({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
                        "-keyout", p("stranger.key"), "-out", p("stranger.pem")}),
            0);
  const int trusted_port = free_loopback_port(), stranger_port = free_loopback_port();
  auto serve = [&](int port, const char* cert, const char* key) {
    return spawn({"/usr/bin/openssl", "s_server", "-quiet", "-www", "-accept", "127.0.0.1:" + std::to_string(port),
                  "-cert", p(cert), "-key", p(key)},
                 {});
  };
  pid_t trusted = serve(trusted_port, "leaf.pem", "leaf.key");
  pid_t stranger = serve(stranger_port, "stranger.pem", "stranger.key");
  // Waits up to about five seconds for both servers. Running out of time is not reported here; a
  // trusted server that never came up fails the first expectation on the results instead.
  for (int i = 0; i < 100 && !(accepts(trusted_port) && accepts(stranger_port)); ++i) std::this_thread::sleep_for(50ms);

  Run run = run_host("tls.js", root_ / "tls-data", nullptr,
                     {{"trusted", "https://localhost:" + std::to_string(trusted_port) + "/"},
                      {"stranger", "https://localhost:" + std::to_string(stranger_port) + "/"}},
                     {{"BRENQUIST_TEST_DEV_SERVER_CERT", p("leaf.pem")}});
  // Both servers are stopped before the first assertion on the run, so a failing ASSERT cannot
  // leave them behind.
  for (pid_t server : {trusted, stranger}) {
    kill(server, SIGTERM);
    wait_exit(server, 10s);
  }
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  // "opaque" is the type of a cross-origin response fetched without CORS: the page cannot read its
  // status or body, so the fetch having succeeded at all is the proof that the certificate was
  // accepted.
  EXPECT_EQ(run.results["trusted"], json({{"ok", true}, {"type", "opaque"}})) << run.stderr_text;
  EXPECT_EQ(run.results["stranger"]["ok"], false) << run.results["stranger"];
#endif
}

}  // namespace
