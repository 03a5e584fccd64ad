/*
 * Tests the key-value store on real files, mostly through the command bodies, which the fixture's
 * get, set and remove call with a fake host. Some tests place files in the store folder by hand to
 * stage broken text, leftovers or a folder where a key file belongs. Others force failures with a
 * file size limit or a pool that drops its tasks. Concurrent use is tried with threads and with
 * forked processes on the same folder, and the final tests parse the start script back into JSON.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

#include <fstream>
#include <random>
#include <thread>

#include "kv/kv_module.h"
#include "lib/test_support.h"

namespace brenquist::kv {
namespace {

namespace fs = std::filesystem;

class Kv : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("bq-kv-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // The store folder does not exist yet at this point: the first valid kv_path call creates it,
    // and tests that place files by hand must create it themselves.
    host_ = std::make_unique<brenquist::testing::FakeHost>(root_);
  }
  void TearDown() override {
    host_.reset();
    fs::remove_all(root_);
  }
  fs::path dir() const { return host_->ctx.paths.app_data_dir / "kv"; }
  Reply get(const std::string& key) { return kv_get(json{{"key", key}}, host_->ctx); }
  Reply set(const std::string& key, const std::string& value) {
    return kv_set(json{{"key", key}, {"value", value}}, host_->ctx);
  }
  Reply remove(const std::string& key) { return kv_remove(json{{"key", key}}, host_->ctx); }
  // Reads the file without going through kv_get, so a test can check what is really on disk. A
  // missing file gives an empty string.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_;
  std::unique_ptr<brenquist::testing::FakeHost> host_;
};

TEST_F(Kv, InvalidKeysAreRefusedAndCreateNothing) {
  // The list covers path separators, ".." both alone and inside a name, a space, a colon, and
  // well-formed UTF-8 outside ASCII.
  for (const char* key : {"", "..", "a..b", "../x", "a/b", "a b", "th\xC3\xA9me", "a\\b", "a:b", "\xE4\xB8\xAD"}) {
    for (Reply r : {get(key), set(key, "v"), remove(key)}) {
      EXPECT_FALSE(r.ok) << key;
      EXPECT_EQ(r.error, "invalid kv key") << key;
    }
  }
  EXPECT_FALSE(fs::exists(dir())) << "an invalid key created the store folder";
}

TEST_F(Kv, ValidKeysMapToTheirFiles) {
  // The key "." is allowed and becomes "..json": the rule against ".." looks at the key, not at
  // the finished file name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"play-history", "play-history.json"}, {".", "..json"}, {"a.b", "a.b.json"}, {"A_Z-09", "A_Z-09.json"}};
  for (const auto& [key, file] : cases) {
    auto p = kv_path(host_->ctx.paths, key);
    ASSERT_TRUE(p.ok()) << key;
    EXPECT_EQ(p.path, dir() / file);
    ASSERT_TRUE(set(key, "value of " + key).ok);
    EXPECT_EQ(slurp(dir() / file), "value of " + key);
    EXPECT_FALSE(fs::exists(dir() / (file + ".tmp"))) << "the temporary file stays behind after a write";
  }
}

TEST_F(Kv, RoundTripsTextsExactly) {
  // 300000 bytes take several rounds of the 65536-byte read buffer. The short text after it shows
  // that nothing of a longer old value remains.
  const std::vector<std::string> values = {
      "", "{\"state\":{},\"version\":0}", "Xin chào – 象棋 ✓", std::string(300000, 'z'), "line\nbreak\r\n\ttab"};
  for (const auto& v : values) {
    ASSERT_TRUE(set("theme-preference", v).ok);
    Reply r = get("theme-preference");
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.value.is_string()) << "an empty text must come back as \"\", not null";
    EXPECT_EQ(r.value.get<std::string>(), v);
  }
}

TEST_F(Kv, AbsentKeysReadAsNullAndRemoveQuietly) {
  EXPECT_TRUE(get("never-set").value.is_null());
  EXPECT_TRUE(get("never-set").ok);
  EXPECT_TRUE(remove("never-set").ok);
  ASSERT_TRUE(set("k", "v").ok);
  EXPECT_TRUE(remove("k").ok);
  EXPECT_TRUE(get("k").value.is_null());
}

TEST_F(Kv, InvalidUtf8IsAnErrorNotAbsence) {
  fs::create_directories(dir());
  // \xC3 opens a two-byte character, but \x28 is not a continuation byte, so decoding fails at the
  // first position.
  std::ofstream(dir() / "broken.json", std::ios::binary) << std::string("\xC3\x28 bad", 6);
  Reply r = get("broken");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "stream did not contain valid UTF-8");
}

TEST_F(Kv, ALeftoverTemporaryFileDoesNotBlockAWriteAndRemoveLeavesIt) {
  fs::create_directories(dir());
  std::ofstream(dir() / "k.json.tmp") << "half-written junk that is longer than the new value";
  ASSERT_TRUE(set("k", "new").ok);
  EXPECT_EQ(get("k").value, "new");
  std::ofstream(dir() / "k.json.tmp") << "leftover";
  ASSERT_TRUE(remove("k").ok);
  // kv_remove unlinks only the key file itself; clearing leftovers is the job of
  // remove_stale_temporary_files.
  EXPECT_TRUE(fs::exists(dir() / "k.json.tmp"));
}

TEST_F(Kv, StaleTemporaryFilesOfTheStoreAreRemovedAtStart) {
  ASSERT_TRUE(set("k", "kept").ok);
  // Two shapes of leftover name, one with extra fields between ".json" and ".tmp" and one without;
  // both must go.
  std::ofstream(dir() / "k.json.4242.7.0a1b2c3d.tmp") << "a write killed half-way";
  std::ofstream(dir() / "other.json.tmp") << "an older build's leftover";
  remove_stale_temporary_files(host_->ctx.paths);
  EXPECT_EQ(get("k").value, "kept");
  // One entry remains, k.json, so both leftovers are gone and the key file was spared.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
}

// Files this process may write are limited to `bytes` while it lives (the write then fails with EFBIG,
// whoever runs the test, root included).
class FileSizeLimit {
 public:
  // Passing the limit raises SIGXFSZ, which by default ends the process, so the signal is ignored
  // before the limit is lowered. Only the soft limit changes, which lets the destructor raise it
  // again without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Reverse order of the constructor: the limit goes back up before the signal regains its old
  // handler.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(Kv, AFailedWriteLeavesTheOldValueIntactAndNoTemporaryFile) {
  for (const std::string key : {"k", "a.b", "."}) {
    ASSERT_TRUE(set(key, "old").ok) << key;
    // Declared outside the block so that the limit is lifted before the checks run; it applies to
    // the whole process, including test output sent to a file.
    Reply r;
    {
      FileSizeLimit limit(1000);
      // 5000 bytes cross the limit of 1000 part way through the write, so the failure comes after
      // some data may already be written.
      r = set(key, std::string(5000, 'n'));
    }
    EXPECT_FALSE(r.ok) << key;
    EXPECT_EQ(r.error, "File too large (os error 27)");
    EXPECT_EQ(get(key).value, "old") << key;
  }
  // Every name must end in ".json", so a temporary file from any of the three failed writes would
  // show up here.
  for (const auto& entry : fs::directory_iterator(dir()))
    EXPECT_EQ(entry.path().extension(), ".json") << "left behind: " << entry.path();
}

TEST_F(Kv, AFailedRenameLeavesTheOldKeyInPlace) {
  // The key file is a non-empty folder, so the rename over it fails; nothing was deleted first.
  fs::create_directories(dir() / "k.json" / "inside");
  Reply r = set("k", "new");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(fs::exists(dir() / "k.json" / "inside"));
  EXPECT_FALSE(get("k").ok) << "reading a folder is an I/O error, not absence";
}

TEST_F(Kv, ConcurrentWritesOfOneKeyNeverMixOrFail) {
  // Many writers of one key at once: every write succeeds and the final text is one whole value.
  std::vector<std::string> values;
  // Length and letter belong together, from 20000 times 'a' to 35000 times 'p', so a cut or mixed
  // text equals none of the values.
  for (int i = 0; i < 16; ++i) values.push_back(std::string(20000 + i * 1000, static_cast<char>('a' + i)));
  std::vector<std::jthread> writers;
  // Counted from many threads at once, hence atomic.
  std::atomic<int> failures = 0;
  // Four rounds of 16 values start 64 threads, and each takes its own copy of the value.
  for (int round = 0; round < 4; ++round)
    for (const auto& v : values)
      writers.emplace_back([&, v] {
        if (!set("shared", v).ok) ++failures;
      });
  // Destroying a jthread joins it, so all writes are finished before the checks below.
  writers.clear();
  EXPECT_EQ(failures.load(), 0);
  std::string final = get("shared").value.get<std::string>();
  EXPECT_NE(std::find(values.begin(), values.end(), final), values.end()) << "the stored text mixes two writes";
  EXPECT_FALSE(fs::exists(dir() / "shared.json.tmp"));
}

TEST_F(Kv, ReadersSeeOldOrNewButNeverAbsenceDuringRewrites) {
  // The key must exist before the writer starts, or a reader could rightly see null.
  ASSERT_TRUE(set("k", "A").ok);
  // Declared before the writer, so it outlives the thread that reads it: the jthread joins when it
  // is destroyed at the end of the test.
  std::atomic<bool> stop = false;
  std::jthread writer([&] {
    // Starts with "B" at i = 0, so that the first write already changes the stored "A", and then
    // alternates.
    for (int i = 0; i < 200 && !stop; ++i) set("k", i % 2 ? "A" : "B");
  });
  int bad = 0;
  for (int i = 0; i < 400; ++i) {
    Reply r = get("k");
    if (!r.ok || !r.value.is_string() || (r.value != "A" && r.value != "B")) ++bad;
  }
  stop = true;
  EXPECT_EQ(bad, 0) << "a reader saw the key absent or partial while it was being replaced";
}

TEST_F(Kv, ALostBlockingTaskIsReportedAndWritesNothing) {
  // Destroying the task unrun breaks its promise, so the waiting get() throws a future_error,
  // which on_blocking turns into its lost flag.
  struct DroppingPool : TaskPool {
    void post(std::function<void()>) override {}  // the task is destroyed unrun
  } dropping;
  host_->ctx.blocking = &dropping;
  for (Reply r : {get("k"), set("k", "v"), remove("k")}) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "background task failed");
  }
  // The write existed only inside the dropped task, so no key file may appear.
  EXPECT_FALSE(fs::exists(dir() / "k.json"));
}

TEST_F(Kv, ModuleInstallsTheThreeBodies) {
  // Keeps only the names, in the order in which the module sets the bodies; the comparison below
  // depends on that order.
  struct Recorder : CommandRegistry {
    std::vector<std::string> names;
    void set_body(const std::string& name, CommandBody) override { names.push_back(name); }
  } registry;
  install_commands(registry);
  EXPECT_EQ(registry.names, (std::vector<std::string>{"kv_get", "kv_set", "kv_remove"}));
}

}  // namespace
}  // namespace brenquist::kv

namespace brenquist::kv {
namespace {

// Two processes writing one key at once (two windows, or a second start): every write succeeds and every
// read sees one whole value, since no two writes share a temporary file.
TEST_F(Kv, TwoProcessesWritingOneKeyNeverFailNorShowAPartialValue) {
  constexpr int kWrites = 150;
  // The length varies from write to write, 2048 for i = 0 and 2145 for i = 1, and stays below
  // 6144. The letter names the writer, 'a' or 'b'.
  auto value_of = [](int writer, int i) { return std::string(2048 + (i * 97) % 4096, static_cast<char>('a' + writer)); };
  auto whole = [](const Reply& r) {
    if (!r.ok || !r.value.is_string()) return false;
    const std::string v = r.value.get<std::string>();
    // No value written is shorter than 2048 bytes, so a shorter text is a partial one, and a
    // second letter in it means that two writes were mixed.
    return v.size() >= 2048 && v.find_first_not_of(v[0]) == std::string::npos && (v[0] == 'a' || v[0] == 'b');
  };
  // Stored before the fork, so that neither the children nor the parent can find the key absent.
  ASSERT_TRUE(set("shared", value_of(0, 0)).ok);
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Up to 300 failures are possible, two for each of the 150 rounds, but an exit status keeps
      // only eight bits: 256 would read as 0. The count is therefore capped at 250.
      int failures = 0;
      {
        // Only the forking thread exists in the child, so it builds a host of its own instead of
        // using the fixture's. The inner block destroys that host before _exit, which runs no
        // destructors.
        brenquist::testing::FakeHost host(root_);
        for (int i = 0; i < kWrites; ++i) {
          failures += !kv_set(json{{"key", "shared"}, {"value", value_of(writer, i)}}, host.ctx).ok;
          failures += !whole(kv_get(json{{"key", "shared"}}, host.ctx));
        }
      }
      ::_exit(std::min(failures, 250));
    }
    children.push_back(pid);
  }
  int bad_reads = 0, reads = 0;
  for (pid_t pid : children) {
    int status = 0;
    // WNOHANG returns 0 while the child is still running, so the parent acts as a third process
    // that keeps reading during the writes.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      bad_reads += !whole(get("shared"));
      ++reads;
    }
    // A child killed by a signal has no exit status to compare, so that case is caught first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed writes or partial reads in a writer process";
  }
  EXPECT_EQ(bad_reads, 0) << "of " << reads << " reads";
  for (const auto& entry : fs::directory_iterator(dir()))
    EXPECT_EQ(entry.path().filename(), "shared.json") << "left behind: " << entry.path();
}

// The page script's value, parsed as the page's JavaScript would read it (plain JSON after the assignment).
json handed_values(const std::string& script) {
  const std::string head = "window.__BRENQUIST_STORED__ = ";
  // rfind with position 0 can match only at the very start, which makes this a prefix check.
  EXPECT_EQ(script.rfind(head, 0), 0u) << script;
  EXPECT_EQ(script.back(), ';');
  // Cuts off the assignment in front and the one ";" at the end; what is left must parse as JSON.
  return json::parse(script.substr(head.size(), script.size() - head.size() - 1));
}

TEST_F(Kv, TheStartScriptHandsTheListedKeysTextsExactly) {
  // Holds what could break a script: a closing script tag, a comment opener, U+2028 and U+2029 as
  // UTF-8 bytes, both kinds of quotes, and backslashes.
  const std::string tricky = "{\"state\":{\"name\":\"</script><!-- \xE2\x80\xA8 \xE2\x80\xA9 \\\" ' \\\\ \"},\"version\":1}";
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"theme-preference", "{\"state\":{\"preference\":\"dark\"},\"version\":0}"},
      {"locale-preference", "vi"},  // a legacy bare value: the page upgrades it
      {"user-books", tricky},
      {"bookmarks", ""},
      {"saved-positions", "Xin chào – 象棋 ✓\nline"},
      {"not-listed", "{}"},
  };
  for (const auto& [key, value] : stored) ASSERT_TRUE(set(key, value).ok);
  const std::vector<std::string_view> keys = {"theme-preference", "locale-preference", "user-books", "bookmarks",
                                              "saved-positions", "play-history"};
  const std::string script = start_values_script(host_->ctx.paths, keys);

  for (unsigned char c : script) EXPECT_LT(c, 0x80) << "the script is plain ASCII";
  EXPECT_EQ(script.find('<'), std::string::npos) << script;
  const json values = handed_values(script);
  ASSERT_TRUE(values.is_object());
  // Six keys are asked for and six come back, since play-history, which was never stored, is
  // present as null.
  EXPECT_EQ(values.size(), keys.size()) << values.dump();
  // The first five stored pairs are the ones asked for; the sixth, not-listed, must stay out.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(values.at(stored[i].first), stored[i].second) << stored[i].first;
  EXPECT_TRUE(values.at("play-history").is_null()) << "a key never stored is handed as null";
  EXPECT_FALSE(values.contains("not-listed"));
}

TEST_F(Kv, TheStartScriptLeavesOutWhatThePageMustReadItself) {
  fs::create_directories(dir());
  std::ofstream(dir() / "broken.json", std::ios::binary) << std::string("\xC3\x28 bad", 6);
  fs::create_directories(dir() / "folder.json");
  ASSERT_TRUE(set("big", std::string(2000, 'x')).ok);
  ASSERT_TRUE(set("fits", std::string(1000, 'y')).ok);
  // "fits" is exactly as long as the limit of 1000 and passes. "broken" fails as UTF-8, "folder"
  // cannot be read as a file, "big" is over the limit, and the last two are not valid keys.
  const std::vector<std::string_view> keys = {"broken", "folder", "big", "fits", "../escape", ""};
  const json values = handed_values(start_values_script(host_->ctx.paths, keys, 1000));
  EXPECT_EQ(values, (json{{"fits", std::string(1000, 'y')}})) << values.dump();
}

TEST_F(Kv, TheStartScriptWithoutAStoreFolderHandsEveryKeyAsAbsent) {
  const json values = handed_values(start_values_script(host_->ctx.paths, kStartKeys));
  // The keys become members of one JSON object, so a key listed twice in kStartKeys would make
  // this count too small.
  EXPECT_EQ(values.size(), kStartKeys.size());
  for (std::string_view key : kStartKeys) {
    EXPECT_TRUE(valid_key(key)) << key;
    EXPECT_TRUE(values.at(std::string(key)).is_null()) << key;
  }
  EXPECT_FALSE(fs::exists(dir())) << "reading the start values created the store folder";
}

}  // namespace
}  // namespace brenquist::kv
