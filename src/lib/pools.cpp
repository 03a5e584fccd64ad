/*
 * Runs posted tasks on threads that are started as the load needs them. A post queues its task
 * under the mutex, then starts a thread or wakes an idle one; each thread loops in work, taking
 * tasks from the front and running them with the lock released. The destructor stops the threads
 * and joins them.
 */
#include "lib/pools.h"

#include <pthread.h>

#include <cstdio>

namespace brenquist {

ThreadPool::ThreadPool(std::string name, unsigned max_threads)
    : name_(std::move(name)), max_threads_(max_threads == 0 ? 1 : max_threads) {}

ThreadPool::~ThreadPool() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  for (auto& t : threads_) t.request_stop();
  wake_.notify_all();
  threads_.clear();  // joins
  dropped.clear();   // destroys queued tasks outside the lock (their promises break)
}

void ThreadPool::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  queue_.push_back(std::move(task));
  // Threads woken but not yet running still count as idle: with one of them and two queued tasks,
  // 1 < 2 starts another thread.
  if (idle_ < queue_.size() && threads_.size() < max_threads_) {
    threads_.emplace_back([this](std::stop_token stop) { work(stop); });
    pthread_setname_np(threads_.back().native_handle(), name_.substr(0, 15).c_str());
  } else {
    wake_.notify_one();
  }
}

unsigned ThreadPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return static_cast<unsigned>(threads_.size());
}

void ThreadPool::work(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    bool woke = wake_.wait(lock, stop, [&] { return !queue_.empty() || stopping_; });
    --idle_;
    if (!woke || stopping_) return;
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "brenquist: a background task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "brenquist: a background task failed\n");
    }
    // Destroys the captures before the lock is retaken, so a destructor among them that posts does
    // not deadlock.
    task = nullptr;
    lock.lock();
  }
}

}  // namespace brenquist
