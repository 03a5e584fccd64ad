#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "lib/dispatcher.h"
#include "lib/pools.h"
#include "lib/test_support.h"

namespace brenquist {
namespace {

// A main thread for tests: posted functions queue up until the test drains them on its own thread.
class QueueMain : public MainThread {
 public:
  // Pool threads call this while the test thread may be waiting in drain_until, so it wakes that
  // wait.
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
    cv_.notify_all();
  }
  // Runs queued functions until `until` holds (or a generous safety limit passes).
  void drain_until(const std::function<bool()>& until) {
    // The limit turns a reply that never comes into a failed check instead of a hang. Since the
    // function then returns as usual, callers have to check their result afterwards.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!until() && std::chrono::steady_clock::now() < deadline) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        // The wait is short because the condition in `until` may come true without anything being
        // posted; it is looked at again after at most 50 ms.
        cv_.wait_for(lock, std::chrono::milliseconds(50), [&] { return !queue_.empty(); });
        if (queue_.empty()) continue;
        fn = std::move(queue_.front());
        queue_.erase(queue_.begin());
      }
      // Runs after the lock has been released, so the function may post again.
      fn();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::function<void()>> queue_;
};

// Everything a dispatcher needs, wired together. ctx is declared before dispatcher because the
// dispatcher is built from it, and the constructor's body fills in the pointers before a test can
// make its first call.
struct Harness {
  ThreadPool workers{"test-worker", 8};
  ThreadPool blocking{"test-blocking", 8};
  QueueMain main;
  testing::RecordingEvents events;
  ManagedState state;
  HostContext ctx;
  Dispatcher dispatcher{ctx};
  Harness() {
    ctx.workers = &workers;
    ctx.blocking = &blocking;
    ctx.main = &main;
    ctx.events = &events;
    ctx.state = &state;
  }
  // Dispatches and waits for the reply.
  Reply call(const std::string& name, const json& args) {
    std::optional<Reply> reply;
    // A synchronous command has set the reply by the time dispatch returns, and drain_until then
    // returns at once because it tests its condition first.
    dispatcher.dispatch(name, args, [&](Reply r) { reply = std::move(r); });
    main.drain_until([&] { return reply.has_value(); });
    // "no reply" stands for a drain that ran into its time limit.
    return reply.value_or(Reply::fail("no reply"));
  }
};

// Names are compared exactly, with no folding of case and no trimming, and the error repeats the
// name just as it was sent. The registered kv_get body shows that none of the near misses reaches
// it. Plugin names are not the dispatcher's business either.
TEST(Dispatcher, UnknownNamesAreNotFoundAsSent) {
  Harness h;
  bool ran = false;
  h.dispatcher.set_body("kv_get", [&](const json&, HostContext&) {
    ran = true;
    return Reply::of("x");
  });
  for (const char* name : {"kv_gets", "KV_GET", "kv_get ", "Kv_Get", "", "plugin:app|version"}) {
    Reply r = h.call(name, json{{"key", "a"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::string("Command ") + name + " not found");
  }
  EXPECT_FALSE(ran);
}

TEST(Dispatcher, ArgumentErrorsStopTheBody) {
  Harness h;
  // Atomic because a body may run on a pool thread.
  std::atomic<int> runs = 0;
  h.dispatcher.set_body("kv_set", [&](const json&, HostContext&) {
    ++runs;
    return Reply::of();
  });
  h.dispatcher.set_body("http_read_cdn_chunk", [&](const json&, HostContext&) {
    ++runs;
    return Reply::of("");
  });
  Reply a = h.call("kv_set", json{{"key", "k"}});
  EXPECT_EQ(a.error, "invalid args `value` for command `kv_set`: command kv_set missing required key value");
  // The id is a string where another type is wanted. Only the start of the message is compared, as
  // the rest describes the value that was found.
  Reply b = h.call("http_read_cdn_chunk", json{{"id", "1"}, {"offset", 0}});
  EXPECT_EQ(b.error.rfind("invalid args `id` for command `http_read_cdn_chunk`: invalid type: ", 0), 0u) << b.error;
  EXPECT_EQ(runs.load(), 0);
}

TEST(Dispatcher, BodiesGetDecodedArgumentsAndTheirRepliesComeBack) {
  Harness h;
  h.dispatcher.set_body("kv_set", [](const json& args, HostContext&) {
    return Reply::of(args.at("key").get<std::string>() + "=" + args.at("value").get<std::string>());
  });
  h.dispatcher.set_body("pikafish_send", [](const json&, HostContext&) { return Reply::fail("engine not running"); });
  // The unknown key "extra" is ignored and does not fail the call.
  Reply ok = h.call("kv_set", json{{"key", "k"}, {"value", "v"}, {"extra", 1}});
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.value, "k=v");
  Reply err = h.call("pikafish_send", json{{"line", "go"}});
  EXPECT_FALSE(err.ok);
  EXPECT_EQ(err.error, "engine not running");
}

// Arguments are decoded before the missing body is noticed. The same command therefore reports a
// missing url in the last call, but reports being unavailable when its arguments are in order. A
// null for headers counts as valid.
TEST(Dispatcher, CommandsWithoutABodyAreUnavailableAfterDecoding) {
  Harness h;
  EXPECT_EQ(h.call("pikafish_start", json::object()).error, "pikafish_start is not available in this build");
  EXPECT_EQ(h.call("http_get_bytes", json{{"url", "https://x"}, {"headers", nullptr}}).error,
            "http_get_bytes is not available in this build");
  EXPECT_EQ(h.call("http_get_bytes", json::object()).error,
            "invalid args `url` for command `http_get_bytes`: command http_get_bytes missing required key url");
}

TEST(Dispatcher, SyncBodiesRunOnTheCallingThreadAndAsyncOnesOnWorkers) {
  Harness h;
  std::thread::id sync_thread, async_thread;
  h.dispatcher.set_body("pikafish_send", [&](const json&, HostContext&) {
    sync_thread = std::this_thread::get_id();
    return Reply::of();
  });
  h.dispatcher.set_body("pikafish_stop", [&](const json&, HostContext&) {
    async_thread = std::this_thread::get_id();
    return Reply::of();
  });
  bool sync_replied = false;
  // Calls dispatch directly and drains nothing, so the reply can only have come from within the
  // call.
  h.dispatcher.dispatch("pikafish_send", json{{"line", "x"}}, [&](Reply) { sync_replied = true; });
  EXPECT_TRUE(sync_replied);  // before dispatch returned
  EXPECT_EQ(sync_thread, std::this_thread::get_id());
  h.call("pikafish_stop", json::object());
  EXPECT_NE(async_thread, std::this_thread::get_id());
  // A default id belongs to no thread; finding it here would mean that the body never ran.
  EXPECT_NE(async_thread, std::thread::id());
}

TEST(Dispatcher, RepliesArriveInFinishingOrderAndSlowTasksDoNotBlockSyncCommands) {
  Harness h;
  std::latch release(1);
  // This body blocks until the test opens the latch, which makes the finishing order certain
  // without any sleeping.
  h.dispatcher.set_body("recognition_ensure_models", [&](const json&, HostContext&) {
    release.wait();
    return Reply::of("slow");
  });
  h.dispatcher.set_body("kv_get", [](const json&, HostContext&) { return Reply::of("fast"); });
  h.dispatcher.set_body("recognition_models_cached", [](const json&, HostContext&) { return Reply::of(true); });
  // Needs no lock: the callbacks that append to it run on the test thread, either inside dispatch
  // or during a drain.
  std::vector<std::string> order;
  h.dispatcher.dispatch("recognition_ensure_models",
                        json{{"poseUrl", "a"}, {"poseFallbackUrl", "b"}, {"poseSize", 1}, {"layoutUrl", "c"},
                             {"layoutFallbackUrl", "d"}, {"layoutSize", 2}},
                        [&](Reply r) { order.push_back(r.value.get<std::string>()); });
  h.dispatcher.dispatch("recognition_models_cached", json{{"poseSize", 1}, {"layoutSize", 2}},
                        [&](Reply) { order.push_back("sync"); });
  h.dispatcher.dispatch("kv_get", json{{"key", "a"}}, [&](Reply r) { order.push_back(r.value.get<std::string>()); });
  // Two replies must be in before the latch opens. Opening it earlier would let "slow" overtake
  // "fast" and make the expected order a matter of luck.
  h.main.drain_until([&] { return order.size() == 2; });
  release.count_down();
  h.main.drain_until([&] { return order.size() == 3; });
  EXPECT_EQ(order, (std::vector<std::string>{"sync", "fast", "slow"}));
}

TEST(Dispatcher, AThrowingBodyIsOnlyAnErrorReply) {
  Harness h;
  // The return type is written out because a lambda that only throws would otherwise be deduced to
  // return void.
  h.dispatcher.set_body("kv_remove", [](const json&, HostContext&) -> Reply { throw std::runtime_error("boom"); });
  Reply r = h.call("kv_remove", json{{"key", "a"}});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("boom"), std::string::npos);
}

// A body for a name the command table lacks is refused when it is set, so a misspelt name shows up
// at start and not as a command that is never reached.
TEST(Dispatcher, RefusesBodiesForNamesOutsideTheTable) {
  Harness h;
  EXPECT_THROW(h.dispatcher.set_body("kv_list", [](const json&, HostContext&) { return Reply::of(); }),
               std::logic_error);
}

TEST(ThreadPool, GrowsWhenEveryThreadIsBusyAndDropsQueuedTasksAtShutdown) {
  // Declared outside the block so that it outlives the pool and can be asked for its result after
  // shutdown.
  std::future<int> lost;
  {
    ThreadPool pool("grow", 2);
    std::latch both(2);
    std::latch release(1);
    auto a = pool.submit([&] {
      both.count_down();
      release.wait();
      return 1;
    });
    auto b = pool.submit([&] {
      both.count_down();
      release.wait();
      return 2;
    });
    both.wait();  // two tasks blocked at once: the pool grew to two threads
    EXPECT_EQ(pool.thread_count(), 2u);
    lost = pool.submit([] { return 3; });  // queued: no third thread allowed
    // Has to come before the get calls, which would otherwise wait for ever on tasks that are
    // still blocked.
    release.count_down();
    EXPECT_EQ(a.get() + b.get(), 3);
  }
  // Either it ran before shutdown or its promise broke; never a hang.
  try {
    // A promise destroyed without a value makes get throw future_error, and that is the other
    // accepted outcome.
    EXPECT_EQ(lost.get(), 3);
  } catch (const std::future_error&) {
    SUCCEED();
  }
}

}  // namespace
}  // namespace brenquist
