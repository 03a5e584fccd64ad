// The engine commands against fake engines: small shell scripts written by each test beside the fake
// host's executable, recording what they read and printing what the test needs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "cdn/testing/tls_test_server.h"
#include "lib/test_support.h"
#include "pikafish/pikafish_module.h"

namespace brenquist::pikafish {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that does not exist yet reads as "", so polling conditions may call this before the
// engine has written anything.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Blank lines are kept as "", while a final line feed adds no extra entry.
std::vector<std::string> lines_of(const fs::path& p) {
  std::vector<std::string> out;
  std::istringstream in(slurp(p));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Checks every 5 ms and once more after the deadline, so a condition that came true during the
// last sleep still counts.
template <class P>
bool eventually(P pred, std::chrono::milliseconds limit = 10s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return pred();
}

// Signal 0 delivers nothing and only asks whether the process exists. A zombie still exists, so
// true means the process has ended and has also been reaped.
bool process_gone(pid_t pid) {
  if (::kill(pid, 0) == 0) return false;
  return errno == ESRCH;
}

class Bridge : public ::testing::Test {
 protected:
  // Declared first because the members below build their paths from it; it is also destroyed last,
  // after the host that works in its folder.
  cdn::testing::TempDir tmp;
  brenquist::testing::FakeHost host{tmp.path()};
  fs::path log = tmp.path() / "stdin.log";  // every line the engine read
  fs::path pid_file = tmp.path() / "engine.pid";
  fs::path cwd_file = tmp.path() / "engine.cwd";

  // The command bodies look for the engine slot in the host's state, so it is registered before a
  // test can call one.
  Bridge() { register_state(host.state); }

  fs::path engine_path() const { return host.ctx.paths.exe_dir / "pikafish"; }

  // A fake engine: records its id and working folder, runs `before`, then handles each input line with
  // `on_line` (the line is in $l) after appending it to the log. Builtins only, so a kill leaves nothing.
  void write_engine(const std::string& on_line, const std::string& before = "") {
    // The stream is a temporary: the script is written out and closed at the end of this
    // statement, before it is made executable and before a start can run it. "IFS=" and "-r" keep
    // leading spaces and backslashes, so the log shows each line as it was sent.
    std::ofstream(engine_path()) << "#!/bin/sh\n"
                                 << "echo $$ > '" << pid_file.string() << "'\n"
                                 << "pwd > '" << cwd_file.string() << "'\n"
                                 << before << "\n"
                                 << "while IFS= read -r l; do\n"
                                 << "  printf '%s\\n' \"$l\" >> '" << log.string() << "'\n"
                                 << "  " << on_line << "\n"
                                 << "done\n";
    fs::permissions(engine_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  // Quits on "quit", like a real engine.
  void write_polite_engine(const std::string& before = "") {
    write_engine("if [ \"$l\" = quit ]; then exit 0; fi", before);
  }

  // The command bodies share one signature, so a test names the function and passes only its
  // arguments.
  Reply call(Reply (*body)(const json&, HostContext&), json args = json::object()) { return body(args, host.ctx); }

  // Waits for the line feed and not just for the file, because the shell creates the file before
  // echo fills it, and stol throws on an empty string.
  pid_t engine_pid() {
    EXPECT_TRUE(eventually([&] { return slurp(pid_file).find('\n') != std::string::npos; }));
    return static_cast<pid_t>(std::stol(slurp(pid_file)));
  }

  // Filters by name before reading the payload as a string, so events with other payload types are
  // left alone.
  std::vector<std::string> events_named(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& [event, payload] : host.events.snapshot())
      if (event == name) out.push_back(payload.get<std::string>());
    return out;
  }
  bool has_event(const std::string& name, const std::string& text) {
    for (const auto& e : events_named(name))
      if (e == text) return true;
    return false;
  }

  // Callers choose only the size; the content is filler.
  void put_file(const fs::path& p, std::size_t size) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(size, 'n');
  }
};

TEST_F(Bridge, TheNetworkFileChosenAtStartIsTheEnginesWorkingFolderAndItsFirstLine) {
  struct Case {
    const char* name;
    bool resource, resource_sub, downloaded;
    fs::path expected_cwd;  // empty: no network file
  };
  const fs::path res = host.ctx.paths.resource_dir, data = host.ctx.paths.app_data_dir / "pikafish";
  const Case cases[] = {
      {"resource of any size beats the downloaded copy", true, false, true, res},
      {"resources subfolder", false, true, false, res / "resources"},
      {"downloaded copy only", false, false, true, data},
      {"nothing", false, false, false, {}},
  };
  write_polite_engine();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(res);
    fs::remove_all(data);
    // The script appends to the log, so lines of the row before would spoil the comparison.
    // Without the old id file, engine_pid() has to wait for the engine of this row.
    fs::remove(log);
    fs::remove(pid_file);
    if (c.resource) put_file(res / "pikafish.nnue", 3);  // not the size any download expects
    if (c.resource_sub) put_file(res / "resources" / "pikafish.nnue", 5);
    if (c.downloaded) put_file(data / "pikafish.nnue", 7);
    // The host collects events over all rows, so the first event of this row is the one at this
    // index.
    const auto before = host.events.snapshot().size();

    ASSERT_TRUE(call(pikafish_start).ok);
    engine_pid();
    ASSERT_TRUE(call(pikafish_send, {{"line", "isready"}}).ok);
    // The script writes its working folder before it begins to read lines. Once "isready" is in
    // the log, cwd_file therefore belongs to this row.
    ASSERT_TRUE(eventually([&] { return slurp(log).find("isready\n") != std::string::npos; }));
    auto events = host.events.snapshot();
    ASSERT_GT(events.size(), before);
    if (c.expected_cwd.empty()) {
      EXPECT_EQ(lines_of(log), std::vector<std::string>{"isready"});
      EXPECT_EQ(events[before], (std::pair<std::string, json>{"pikafish:error", kNnueMissing}));
      // With no network file the engine runs in the folder of the test process itself.
      EXPECT_EQ(fs::path(lines_of(cwd_file).at(0)), fs::current_path());
    } else {
      EXPECT_EQ(lines_of(log), (std::vector<std::string>{"setoption name EvalFile value pikafish.nnue", "isready"}));
      EXPECT_EQ(events[before],
                (std::pair<std::string, json>{"pikafish:output", "info string EvalFile -> pikafish.nnue"}));
      // canonical() resolves links on both sides, so a temporary folder reached through a link
      // still compares equal.
      EXPECT_EQ(fs::canonical(lines_of(cwd_file).at(0)), fs::canonical(c.expected_cwd));
    }
    ASSERT_TRUE(call(pikafish_stop).ok);
  }
}

TEST_F(Bridge, SetNetworkPathNamesAFileInTheWorkingFolderBareAndOthersInFull) {
  // This downloaded copy makes the data folder the engine's working folder, and that decides which
  // paths below are sent bare.
  const fs::path data = host.ctx.paths.app_data_dir / "pikafish";
  put_file(data / "pikafish.nnue", 7);
  put_file(tmp.path() / "elsewhere" / "other.nnue", 7);
  write_polite_engine();
  ASSERT_TRUE(call(pikafish_start).ok);

  struct Case {
    std::string path, sent;
  };
  // The doubled slash shows that folders are not compared as plain text: the same file must still
  // come out bare. The row with backslashes must come out with forward slashes.
  const Case cases[] = {
      {(data / "pikafish.nnue").string(), "pikafish.nnue"},
      {data.string() + "//pikafish.nnue", "pikafish.nnue"},
      {(tmp.path() / "elsewhere" / "other.nnue").string(), (tmp.path() / "elsewhere" / "other.nnue").string()},
      {(data / "absent.nnue").string(), (data / "absent.nnue").string()},  // not in the folder: in full
      {"C:\\nets\\pikafish.nnue", "C:/nets/pikafish.nnue"},
      {"pikafish.nnue", "pikafish.nnue"},
  };
  std::vector<std::string> expected = {"setoption name EvalFile value pikafish.nnue"};
  for (const auto& c : cases) {
    Reply r = call(pikafish_set_network_path, {{"path", c.path}});
    EXPECT_TRUE(r.ok) << r.error;
    expected.push_back("setoption name EvalFile value " + c.sent);
  }
  // Paths that would smuggle in another engine command are refused and write nothing.
  for (std::string bad : {std::string("/x/a.nnue\nquit"), std::string("/x/a.nnue\r"), std::string("/x/a\0b", 6)})
    EXPECT_EQ(call(pikafish_set_network_path, {{"path", bad}}).error, kBadPath);
  // The engine reads its input in order, so once "sync" is logged, all earlier lines are too.
  // Anything a refused path had written would then show up in the comparison.
  ASSERT_TRUE(call(pikafish_send, {{"line", "sync"}}).ok);
  expected.push_back("sync");
  ASSERT_TRUE(eventually([&] { return slurp(log).find("sync\n") != std::string::npos; }));
  EXPECT_EQ(lines_of(log), expected);
  // No echo events besides the one at start.
  EXPECT_EQ(events_named("pikafish:output"), std::vector<std::string>{"info string EvalFile -> pikafish.nnue"});
  ASSERT_TRUE(call(pikafish_stop).ok);
}

TEST_F(Bridge, SendAddsTheLineFeedAndRefusesLinesThatHoldMoreThanOneCommand) {
  write_polite_engine();
  ASSERT_TRUE(call(pikafish_start).ok);
  // A final line feed is accepted and not doubled, and an empty line is sent as a lone line feed;
  // the log compared below shows both.
  for (const char* line : {"isready", "go depth 3\n", ""}) EXPECT_TRUE(call(pikafish_send, {{"line", line}}).ok) << line;
  // The explicit length 7 keeps the NUL and what follows it, where a plain literal would end at
  // "go". "\n\n" is refused because only its last line feed may stand.
  for (std::string bad : {std::string("isready\nquit"), std::string("stop\r\n"), std::string("go\r"),
                          std::string("go\0quit", 7), std::string("\n\n")})
    EXPECT_EQ(call(pikafish_send, {{"line", bad}}).error, kBadLine);
  ASSERT_TRUE(call(pikafish_send, {{"line", "end"}}).ok);
  ASSERT_TRUE(eventually([&] { return slurp(log).find("end\n") != std::string::npos; }));
  EXPECT_EQ(slurp(log), "isready\ngo depth 3\n\nend\n");
  ASSERT_TRUE(call(pikafish_stop).ok);
}

TEST_F(Bridge, OutputEventsAreWholeLinesAndStandardErrorIsCleanedTheSameWay) {
  // "split" prints half a line without a line feed and "rest" prints the other half. The start-up
  // part adds a CRLF line, a blank line and, on standard error, a line of white space and one with
  // an invalid byte. The doubled backslashes leave the escapes to the shell's printf.
  write_engine(
      "case \"$l\" in split) printf 'bestm';; rest) printf 'ove a0a1\\n';; quit) exit 0;; esac",
      "printf 'readyok\\r\\ninfo depth 1\\n\\n'; printf '  \\t \\n' >&2; printf 'warn \\377 x\\n' >&2");
  ASSERT_TRUE(call(pikafish_start).ok);
  ASSERT_TRUE(call(pikafish_send, {{"line", "split"}}).ok);
  ASSERT_TRUE(eventually([&] { return slurp(log).find("split\n") != std::string::npos; }));
  // Gives the host time to read "bestm" on its own, so the line has to be joined from two reads.
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(call(pikafish_send, {{"line", "rest"}}).ok);
  ASSERT_TRUE(eventually([&] { return events_named("pikafish:output").size() >= 3; }));
  // Two, because this test has no network file and the start itself already reports kNnueMissing.
  ASSERT_TRUE(eventually([&] { return events_named("pikafish:error").size() >= 2; }));
  EXPECT_EQ(events_named("pikafish:output"), (std::vector<std::string>{"readyok", "info depth 1", "bestmove a0a1"}));
  EXPECT_EQ(events_named("pikafish:error"), (std::vector<std::string>{kNnueMissing, "warn \xEF\xBF\xBD x"}));
  ASSERT_TRUE(call(pikafish_stop).ok);
}

TEST_F(Bridge, TwoConcurrentStartsLaunchExactlyOneEngine) {
  // Each launched script appends its id here, so the number of lines is the number of launches.
  fs::path starts = tmp.path() / "starts";
  write_engine("if [ \"$l\" = quit ]; then exit 0; fi", "echo $$ >> '" + starts.string() + "'");
  for (int round = 1; round <= 100; ++round) {
    // Releases both threads together, so that the two starts overlap as closely as possible.
    std::barrier sync(2);
    Reply a, b;
    std::thread first([&] {
      sync.arrive_and_wait();
      a = call(pikafish_start);
    });
    std::thread second([&] {
      sync.arrive_and_wait();
      b = call(pikafish_start);
    });
    first.join();
    second.join();
    // The flags must differ: two successes would mean two engines, two failures none.
    ASSERT_NE(a.ok, b.ok) << "round " << round << ": " << a.error << " / " << b.error;
    EXPECT_EQ(a.ok ? b.error : a.error, kAlreadyRunning);
    // An engine stopped before it reached its echo could be killed without leaving a line, and the
    // final count would come out short.
    ASSERT_TRUE(eventually([&] { return lines_of(starts).size() >= static_cast<std::size_t>(round); }));
    ASSERT_TRUE(call(pikafish_stop).ok);
  }
  // Leaves time for an engine too many to write its line before the count.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(lines_of(starts).size(), 100u);
}

TEST_F(Bridge, StopKillsAnEngineThatIgnoresQuitAndLeavesNoZombie) {
  // The trap makes the shell ignore these four signals and ":" does nothing with a line, so "quit"
  // is logged but not obeyed.
  write_engine(":", "trap '' TERM INT HUP QUIT");
  ASSERT_TRUE(call(pikafish_start).ok);
  const pid_t pid = engine_pid();
  ASSERT_TRUE(call(pikafish_stop).ok);
  EXPECT_TRUE(process_gone(pid)) << "the engine was neither killed nor reaped";
  // For a child still running this would return 0, for a zombie its id. -1 with ECHILD means that
  // no such child is left.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(lines_of(log), std::vector<std::string>{"quit"});
  EXPECT_EQ(call(pikafish_send, {{"line", "isready"}}).error, kNotRunning);
  // Stopping again, or with nothing running, is fine.
  EXPECT_TRUE(call(pikafish_stop).ok);
}

TEST_F(Bridge, LinesOfAStoppedEngineNeverReachTheEngineStartedAfterIt) {
  fs::path marker = tmp.path() / "second";
  // The first engine says goodbye on "quit" but lingers until killed; the second says hello.
  write_engine("if [ \"$l\" = quit ]; then echo late-line-of-old-engine; fi");
  ASSERT_TRUE(call(pikafish_start).ok);
  // Makes sure the first script is running before it is told to stop.
  engine_pid();
  ASSERT_TRUE(call(pikafish_stop).ok);
  write_engine("if [ \"$l\" = quit ]; then exit 0; fi", "echo hello-from-new-engine");
  ASSERT_TRUE(call(pikafish_start).ok);
  ASSERT_TRUE(eventually([&] { return has_event("pikafish:output", "hello-from-new-engine"); }));
  // Time for a late line of the first engine to turn up, if one were still on its way.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(has_event("pikafish:output", "late-line-of-old-engine"));
  ASSERT_TRUE(call(pikafish_stop).ok);
}

TEST_F(Bridge, WritingToADeadEngineIsAnErrorReplyAndTheHostLivesOn) {
  write_engine(":", "exit 0");
  ASSERT_TRUE(call(pikafish_start).ok);
  const pid_t pid = engine_pid();
  // Nobody has called stop yet, so the bridge must reap an engine that ends by itself.
  ASSERT_TRUE(eventually([&] { return process_gone(pid); })) << "the ended engine was not reaped";
  struct sigaction current {};
  ::sigaction(SIGPIPE, nullptr, &current);
  // By default, writing to a pipe without a reader ends the whole process with SIGPIPE. Ignored,
  // the write fails with EPIPE (32), which the replies below carry.
  EXPECT_EQ(current.sa_handler, SIG_IGN);
  EXPECT_EQ(call(pikafish_send, {{"line", "isready"}}).error, "Broken pipe (os error 32)");
  EXPECT_EQ(call(pikafish_set_network_path, {{"path", "/x/pikafish.nnue"}}).error, "Broken pipe (os error 32)");
  // The slot still holds the dead engine until it is stopped.
  EXPECT_EQ(call(pikafish_start).error, kAlreadyRunning);
  EXPECT_TRUE(call(pikafish_stop).ok);
  write_polite_engine();
  EXPECT_TRUE(call(pikafish_start).ok);
  EXPECT_TRUE(call(pikafish_stop).ok);
}

TEST_F(Bridge, AnEngineThatCannotBeStartedIsReportedWithItsCause) {
  // No script has been written yet, so the lookup finds no file (ENOENT, 2).
  EXPECT_EQ(call(pikafish_start).error, "sidecar lookup failed: No such file or directory (os error 2)");
  std::ofstream(engine_path()) << "#!/bin/sh\n";
  // Now the file exists but has no execute permission (EACCES, 13).
  fs::permissions(engine_path(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(call(pikafish_start).error, "sidecar lookup failed: Permission denied (os error 13)");
  // Executable, but neither a script nor a binary the system knows. It passes the lookup and fails
  // only when it is run (ENOEXEC, 8).
  std::ofstream(engine_path(), std::ios::trunc) << "\x7f" << "garbage";
  fs::permissions(engine_path(), fs::perms::owner_all);
  EXPECT_EQ(call(pikafish_start).error, "sidecar spawn failed: Exec format error (os error 8)");
  // Nothing is running after the failures.
  EXPECT_EQ(call(pikafish_send, {{"line", "isready"}}).error, kNotRunning);
  EXPECT_EQ(call(pikafish_set_network_path, {{"path", "/x"}}).error, kNotRunning);
  EXPECT_TRUE(call(pikafish_stop).ok);
}

}  // namespace
}  // namespace brenquist::pikafish
