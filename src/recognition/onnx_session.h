// ONNX Runtime sessions for the two recognition models: one process-wide cache with one session per role
// ("pose", and "layout" for any other role name), behind one lock that is taken once to load and once to
// run, so no two loads or inferences overlap anywhere in the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recognition/outcome.h"
#include "recognition/pipeline.h"

namespace brenquist::recognition {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// Runs the model of the role's slot on one float32 input; gives every output as float32, in order.
Outcome<std::vector<Tensor>> run_onnx(const std::string& model_path, const std::string& role, const Tensor& input);

// What the cache holds, for tests and diagnostics.
struct SessionCacheInfo {
  bool created = false;  // the cache exists (after the first inference)
  std::string pose_path, layout_path;
  uint64_t pose_loads = 0, layout_loads = 0;  // successful loads so far
};
SessionCacheInfo session_cache_info();

namespace bench_hooks {
// Sessions loaded from now on run on this many threads of their own (0: the library's default, which
// is one per core with the threads pinned to cores, whatever the process's own affinity). For
// benchmarks that measure one thread; the host never calls it.
void set_inference_threads(int threads);
}  // namespace bench_hooks

namespace testing_hooks {
// Ends a holder of the cache lock abnormally, as a failing task would: the lock is poisoned from then on.
void poison_sessions_lock();
// Drops every session and clears the poison (tests only; the running host never unloads).
void reset_sessions();
}  // namespace testing_hooks

}  // namespace brenquist::recognition
