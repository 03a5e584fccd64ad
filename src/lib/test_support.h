// Stand-ins for the host's runtime pieces, for unit tests of command bodies.
#pragma once

#include <thread>
#include <vector>

#include "host_api.h"

namespace brenquist::testing {

// Runs each task on a thread of its own (detached work would outlive a test, so threads are joined at
// destruction).
class ThreadPerTaskPool : public TaskPool {
 public:
  ~ThreadPerTaskPool() override {
    std::vector<std::jthread> done;
    {
      std::lock_guard lock(mutex_);
      done.swap(threads_);
    }
  }
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    threads_.emplace_back(std::move(task));
  }

 private:
  std::mutex mutex_;
  std::vector<std::jthread> threads_;
};

// Runs the function at once on the calling thread; stands in for the main thread.
class InlineMain : public MainThread {
 public:
  void post(std::function<void()> fn) override { fn(); }
};

// Keeps every emitted event in order.
class RecordingEvents : public EventSink {
 public:
  void emit(const std::string& event, const json& payload) override {
    std::lock_guard lock(mutex_);
    events.emplace_back(event, payload);
  }
  std::vector<std::pair<std::string, json>> snapshot() {
    std::lock_guard lock(mutex_);
    return events;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, json>> events;
};

// A whole context over temporary folders, for one test.
struct FakeHost {
  ThreadPerTaskPool workers, blocking;
  InlineMain main;
  RecordingEvents events;
  ManagedState state;
  HostContext ctx;

  explicit FakeHost(const std::filesystem::path& root) {
    ctx.paths = {root / "data", root / "exe", root / "resources", root / "tmp"};
    for (auto& p : {ctx.paths.app_data_dir, ctx.paths.exe_dir, ctx.paths.resource_dir, ctx.paths.temp_dir})
      std::filesystem::create_directories(p);
    ctx.events = &events;
    ctx.workers = &workers;
    ctx.blocking = &blocking;
    ctx.main = &main;
    ctx.state = &state;
  }
};

}  // namespace brenquist::testing
