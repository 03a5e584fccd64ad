// Thread pools of the async runtime: one for command tasks, one for blocking work (file I/O, inference).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/host_api.h"

namespace brenquist {

// A pool of std::jthreads that grows on demand up to `max_threads`: a task posted while every thread is
// busy gets a new thread, so a command that waits on a long download never starves a later one.
// Tasks still queued when the pool is destroyed are dropped; their futures report a lost task.
class ThreadPool final : public TaskPool {
 public:
  ThreadPool(std::string name, unsigned max_threads);
  ~ThreadPool() override;
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> task) override;
  unsigned thread_count() const;

 private:
  void work(std::stop_token stop);

  std::string name_;
  unsigned max_threads_;
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::function<void()>> queue_;
  unsigned idle_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> threads_;
};

}  // namespace brenquist
