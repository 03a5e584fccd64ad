/*
 * Checks what the application needs before and while its window runs: the context built from
 * embedded data, the data folder, the stored theme and the delivery of events. The event test
 * emits from a worker thread and runs the held functions itself, which separates emitting from
 * delivering. The folder and theme tests touch process-wide environment variables and the disk, so
 * they put back or remove what they changed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <thread>

#include "lib/assets.h"
#include "lib/context.h"
#include "lib/events.h"

namespace brenquist {
namespace {

// Two contexts are built from the same input, so a difference between their tokens can only come
// from the token being made anew each time.
TEST(GeneratedContext, BuildsFromAValidBlobAndPutsAFreshTokenIntoTheBridgeScript) {
  std::string blob = pack_assets({{"/index.html", "<title>Brenquist</title>"}});
  const char* script = "var TOKEN = '__BRENQUIST_TOKEN__';";
  // The blob and the icon are passed as a pointer and a length. The 3 leaves out the literal's
  // closing zero byte, which is why icon_png equals "png" exactly.
  auto a = build_generated_context(reinterpret_cast<const unsigned char*>(blob.data()), blob.size(),
                                   reinterpret_cast<const unsigned char*>("png"), 3, script);
  auto b = build_generated_context(reinterpret_cast<const unsigned char*>(blob.data()), blob.size(),
                                   reinterpret_cast<const unsigned char*>("png"), 3, script);
  EXPECT_EQ(a.assets.serve("/")->body, "<title>Brenquist</title>");
  EXPECT_EQ(a.icon_png, "png");
  EXPECT_EQ(a.bridge_token.size(), 48u);
  EXPECT_NE(a.bridge_token, b.bridge_token);
  // The token replaces the placeholder alone; the quotes and the rest of the script stay as they
  // were.
  EXPECT_EQ(a.bridge_script, "var TOKEN = '" + a.bridge_token + "';");
}

// Unusable input must stop the build with an exception and not yield a half-filled context. Of
// blob and script only one is bad in each call: a blob that is no asset pack, a pack without
// /index.html, and a script with no place for the token.
TEST(GeneratedContext, FailsForUnusableData) {
  std::string no_index = pack_assets({{"/a.js", "1"}});
  std::string good = pack_assets({{"/index.html", "x"}});
  auto build = [](const std::string& blob, const char* script) {
    return build_generated_context(reinterpret_cast<const unsigned char*>(blob.data()), blob.size(), nullptr, 0,
                                   script);
  };
  EXPECT_THROW(build("garbage", "__BRENQUIST_TOKEN__"), std::runtime_error);
  EXPECT_THROW(build(no_index, "__BRENQUIST_TOKEN__"), std::runtime_error);
  EXPECT_THROW(build(good, "no placeholder"), std::runtime_error);
}

TEST(AppDataFolder, FollowsXdgDataHomeOrTheHomeFolder) {
  const char* saved_xdg = std::getenv("XDG_DATA_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied before the first setenv, because the pointers getenv returned may no longer be valid
  // once the environment changes.
  std::string xdg = saved_xdg ? saved_xdg : "", home = saved_home ? saved_home : "";
  setenv("XDG_DATA_HOME", "/data/x", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(app_data_dir_from_env(), "/data/x/app.brenquist.desktop");
  // A relative XDG_DATA_HOME is treated as if it were not set, so the result falls back to the
  // home folder.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(app_data_dir_from_env(), "/home/u/.local/share/app.brenquist.desktop");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(app_data_dir_from_env(), "/home/u/.local/share/app.brenquist.desktop");
  // XDG_DATA_HOME is unset at this point, so it needs setting again only if it had a value before.
  // The checks above are EXPECTs, which do not leave the function on failure, so this is still
  // reached.
  if (saved_xdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  if (saved_home) setenv("HOME", home.c_str(), 1);
}

// Holds posted functions until the test runs them, as the GTK main loop does.
class HeldMain : public MainThread {
 public:
  // Called from whichever thread emits, hence the lock.
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    held_.push_back(std::move(fn));
  }
  // Takes the whole list under the lock and runs it after letting go. A held function may
  // therefore post again without a deadlock, and what it posts waits for the next run_all.
  void run_all() {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard lock(mutex_);
      now.swap(held_);
    }
    for (auto& f : now) f();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> held_;
};

TEST(Events, EmittedFromAnyThreadAreDeliveredOnTheMainThreadInOrder) {
  HeldMain main;
  EventHub hub(main);
  std::vector<std::pair<std::string, json>> delivered;
  std::thread::id delivering_thread;
  hub.set_deliver([&](const std::string& e, const json& p, const std::vector<std::int64_t>&) {
    delivering_thread = std::this_thread::get_id();
    delivered.emplace_back(e, p);
  });
  // The empty string means the listener was accepted. Without a listener the hub would deliver
  // nothing and the test would have no events to count.
  ASSERT_EQ(hub.listen("pikafish:nnue-progress", 1), "");
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) hub.emit("pikafish:nnue-progress", {{"bytesWritten", i}, {"total", 99}});
  });
  // Joining first makes the check below meaningful: all 100 events have been emitted, yet none may
  // have been delivered. It also means no other thread is touching the vector any more.
  worker.join();
  EXPECT_TRUE(delivered.empty()) << "delivered off the main thread";
  main.run_all();
  // An ASSERT, because the loop below indexes up to 99.
  ASSERT_EQ(delivered.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(delivered[i].second["bytesWritten"], i);
  EXPECT_EQ(delivering_thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace brenquist

namespace brenquist {
namespace {

TEST(StoredThemePreference, ReadsTheInterfacesStoredChoiceAndCountsAnythingElseAsSystem) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("bq-theme-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  EXPECT_EQ(stored_theme_preference(dir), "system");  // no folder at all
  fs::create_directories(dir / "kv");
  // Only the words "dark" and "light" at state.preference change the answer. An unknown word, a
  // value of the wrong type at any level, broken JSON and an empty file all give "system" and must
  // not throw.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"state":{"preference":"dark"},"version":0})", "dark"},
      {R"({"state":{"preference":"light"},"version":0})", "light"},
      {R"({"state":{"preference":"system"},"version":0})", "system"},
      {R"({"state":{"preference":"blue"},"version":0})", "system"},
      {R"({"state":{"preference":1},"version":0})", "system"},
      {R"({"state":"dark"})", "system"},
      {R"(["dark"])", "system"},
      {R"({"state":{"preference":"dark")", "system"},  // cut off
      {"", "system"},
  };
  for (const auto& [text, want] : cases) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read back.
    std::ofstream(dir / "kv" / "theme-preference.json", std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(stored_theme_preference(dir), want) << text;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brenquist
