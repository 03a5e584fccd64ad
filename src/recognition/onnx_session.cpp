/*
 * Runs ONNX models through the ONNX Runtime C API and turns its statuses and tensors into Outcome
 * values. The way in is run_onnx: it makes sure the role's slot holds a session for the wanted
 * path, lets go of the lock, then takes it again and hands the session to run_session. A new
 * session comes from load_session, which first needs the shared environment from ort_env. The
 * cache and its poison flag are touched only under g_mutex, while the thread count is an atomic
 * that is read at load time.
 */
#include "recognition/onnx_session.h"

#include <onnxruntime_c_api.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace brenquist::recognition {
namespace {

// GetApi gives null when the linked library does not know the header's API version. ort_env tests
// for that, so code that uses this pointer must run after ort_env has succeeded.
const OrtApi* ort_api() {
  static const OrtApi* api = OrtGetApiBase()->GetApi(ORT_API_VERSION);
  return api;
}

// The text belongs to the status, so it is copied into a string before the status is released. The
// caller must not touch `st` afterwards.
std::string take_message(OrtStatus* st) {
  std::string msg = ort_api()->GetErrorMessage(st);
  ort_api()->ReleaseStatus(st);
  return msg;
}

// A null status means success. On failure this returns from the enclosing function, whose return
// type must therefore be constructible from a Failure; anything acquired earlier needs an owner by
// then or it leaks.
#define ORT_TRY(expr)                                     \
  do {                                                    \
    if (OrtStatus* _st = (expr)) return fail(take_message(_st)); \
  } while (0)

// The inference environment, created once per process on first use and never released.
Outcome<OrtEnv*> ort_env() {
  // The attempt is made once even when it fails: the lambda returns normally, so later calls skip
  // it and answer with the same stored error.
  static std::once_flag once;
  static OrtEnv* env = nullptr;
  static std::string error;
  std::call_once(once, [] {
    if (!ort_api()) {
      error = "ONNX Runtime: API version " + std::to_string(ORT_API_VERSION) + " is not available";
      return;
    }
    if (OrtStatus* st = ort_api()->CreateEnv(ORT_LOGGING_LEVEL_ERROR, "brenquist", &env)) error = take_message(st);
  });
  if (!env) return fail(error);
  return env;
}

struct SessionDeleter {
  void operator()(OrtSession* s) const { ort_api()->ReleaseSession(s); }
};
using SessionPtr = std::unique_ptr<OrtSession, SessionDeleter>;

// `path` is the file that `session` was loaded from; the two change together, and only after a
// load has succeeded.
struct Slot {
  std::string path;
  SessionPtr session;
  uint64_t loads = 0;
};
struct Sessions {
  Slot pose, layout;
};

// One process-wide lock over an optional cache. A holder that leaves by an exception poisons it.
// The cache is never destroyed: sessions live until the process ends, and releasing them from a static
// destructor could run after the inference library's own statics are gone.
std::mutex g_mutex;
std::optional<Sessions>& g_sessions = *new std::optional<Sessions>();
bool g_poisoned = false;

class CacheLock {
 public:
  // Remembers how many exceptions were already in flight, so a lock taken during unwinding does
  // not count those as its own. With 0 at entry and 1 at exit the cache is poisoned; with 1 and 1
  // it is not. Returning a Failure never poisons.
  CacheLock() : lock_(g_mutex), exceptions_(std::uncaught_exceptions()) {}
  // The flag is written while the mutex is still held, because members are destroyed after the
  // destructor body.
  ~CacheLock() {
    if (std::uncaught_exceptions() > exceptions_) g_poisoned = true;
  }
  CacheLock(const CacheLock&) = delete;
  CacheLock& operator=(const CacheLock&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
  int exceptions_;
};

std::atomic<int> g_inference_threads{0};

Slot& slot_for(Sessions& s, const std::string& role) { return role == "pose" ? s.pose : s.layout; }

Outcome<SessionPtr> load_session(const std::string& path) {
  auto env = ort_env();
  if (!env) return env.failure();
  const OrtApi* api = ort_api();
  OrtSessionOptions* raw_opts = nullptr;
  ORT_TRY(api->CreateSessionOptions(&raw_opts));
  // The options get an owner at once, so an early return from the calls below releases them.
  std::unique_ptr<OrtSessionOptions, void (*)(OrtSessionOptions*)> opts(raw_opts, [](OrtSessionOptions* o) {
    ort_api()->ReleaseSessionOptions(o);
  });
  // Read only here: a session that is already loaded keeps the thread count it was created with.
  if (const int threads = g_inference_threads.load(); threads > 0) {
    ORT_TRY(api->SetIntraOpNumThreads(opts.get(), threads));
    ORT_TRY(api->SetInterOpNumThreads(opts.get(), 1));
  }
  OrtSession* session = nullptr;
  ORT_TRY(api->CreateSession(*env, path.c_str(), opts.get(), &session));
  return SessionPtr(session);
}

struct ValueDeleter {
  void operator()(OrtValue* v) const { ort_api()->ReleaseValue(v); }
};
using ValuePtr = std::unique_ptr<OrtValue, ValueDeleter>;

// Feeds `input` to the model's first input and asks for every output, by names read from the model
// itself. The caller must hold the cache lock, as the session could otherwise be replaced during
// the run.
Outcome<std::vector<Tensor>> run_session(OrtSession* session, const Tensor& input) {
  const OrtApi* api = ort_api();
  OrtAllocator* alloc = nullptr;
  ORT_TRY(api->GetAllocatorWithDefaultOptions(&alloc));
  // The runtime allocates the names with `alloc`, so they must go back to the same allocator.
  auto free_name = [alloc](char* p) { alloc->Free(alloc, p); };

  size_t n_in = 0, n_out = 0;
  ORT_TRY(api->SessionGetInputCount(session, &n_in));
  ORT_TRY(api->SessionGetOutputCount(session, &n_out));
  if (n_in < 1) return fail("model has no input");
  char* raw_in = nullptr;
  ORT_TRY(api->SessionGetInputName(session, 0, alloc, &raw_in));
  std::unique_ptr<char, decltype(free_name)> in_name(raw_in, free_name);
  std::vector<std::unique_ptr<char, decltype(free_name)>> out_names;
  std::vector<const char*> out_ptrs;
  for (size_t i = 0; i < n_out; ++i) {
    char* raw = nullptr;
    ORT_TRY(api->SessionGetOutputName(session, i, alloc, &raw));
    // `out_names` owns the text and `out_ptrs` borrows it for Run. Growth of the vector moves the
    // owners but not the characters, so the borrowed pointers stay valid.
    out_names.emplace_back(raw, free_name);
    out_ptrs.push_back(raw);
  }

  // A copy of the input, wrapped as the single input tensor.
  std::vector<float> data = input.data;
  OrtMemoryInfo* mem_raw = nullptr;
  ORT_TRY(api->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &mem_raw));
  std::unique_ptr<OrtMemoryInfo, void (*)(OrtMemoryInfo*)> mem(mem_raw,
                                                              [](OrtMemoryInfo* m) { ort_api()->ReleaseMemoryInfo(m); });
  OrtValue* in_raw = nullptr;
  // The tensor points into `data` rather than copying it, so `data` must outlive `in_value` and
  // the run. The length is in bytes: a 1x3x2x2 input has 12 floats, or 48 bytes.
  ORT_TRY(api->CreateTensorWithDataAsOrtValue(mem.get(), data.data(), data.size() * sizeof(float),
                                              input.shape.data(), input.shape.size(),
                                              ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &in_raw));
  ValuePtr in_value(in_raw);

  std::vector<OrtValue*> outs(n_out, nullptr);
  const char* in_names[] = {in_name.get()};
  const OrtValue* in_values[] = {in_value.get()};
  OrtStatus* run_status =
      api->Run(session, nullptr, in_names, in_values, 1, out_ptrs.data(), n_out, outs.data());
  // Outputs get owners before the status is looked at, so those a failed run may have produced are
  // released too.
  std::vector<ValuePtr> owned;
  for (OrtValue* v : outs) owned.emplace_back(v);
  if (run_status) return fail(take_message(run_status));

  std::vector<Tensor> result;
  for (size_t i = 0; i < n_out; ++i) {
    OrtValue* v = owned[i].get();
    if (!v) return fail("output " + std::to_string(i) + " is missing");
    int is_tensor = 0;
    ORT_TRY(api->IsTensor(v, &is_tensor));
    if (!is_tensor) return fail("output " + std::to_string(i) + " is not a tensor");
    OrtTensorTypeAndShapeInfo* info_raw = nullptr;
    ORT_TRY(api->GetTensorTypeAndShape(v, &info_raw));
    std::unique_ptr<OrtTensorTypeAndShapeInfo, void (*)(OrtTensorTypeAndShapeInfo*)> info(
        info_raw, [](OrtTensorTypeAndShapeInfo* p) { ort_api()->ReleaseTensorTypeAndShapeInfo(p); });
    ONNXTensorElementDataType type{};
    ORT_TRY(api->GetTensorElementType(info.get(), &type));
    if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
      return fail("output " + std::to_string(i) + " is not a float32 tensor (element type " +
                  std::to_string(int(type)) + ")");
    size_t dims = 0, count = 0;
    ORT_TRY(api->GetDimensionsCount(info.get(), &dims));
    ORT_TRY(api->GetTensorShapeElementCount(info.get(), &count));
    Tensor t;
    t.shape.resize(dims);
    ORT_TRY(api->GetDimensions(info.get(), t.shape.data(), dims));
    float* p = nullptr;
    // An empty output leaves `p` null, and the assign below then makes an empty vector.
    if (count > 0) ORT_TRY(api->GetTensorMutableData(v, reinterpret_cast<void**>(&p)));
    // Copied out, since `owned` releases the runtime's tensors on return.
    t.data.assign(p, p + count);
    result.push_back(std::move(t));
  }
  return result;
}

}  // namespace

Outcome<std::vector<Tensor>> run_onnx(const std::string& model_path, const std::string& role, const Tensor& input) {
  // Step one: check the slot and load a model whose file changed.
  {
    CacheLock lock;
    if (g_poisoned) return fail(kPoisonedLock);
    if (!g_sessions) g_sessions.emplace();
    Slot& slot = slot_for(*g_sessions, role);
    // The path text alone decides; an equal path reuses the session without looking at the file.
    if (!slot.session || slot.path != model_path) {
      auto loaded = load_session(model_path);
      if (!loaded) return loaded.failure();  // the slot keeps what it held
      // The old session is released here, after the new one exists, so both are in memory for a
      // moment.
      slot.session = std::move(*loaded);
      slot.path = model_path;
      ++slot.loads;
    }
  }
  // Step two: run whatever the slot holds now.
  CacheLock lock;
  // The lock was free between the steps, so another thread may have poisoned or reset the cache;
  // each condition is tested again.
  if (g_poisoned) return fail(kPoisonedLock);
  if (!g_sessions) g_sessions.emplace();
  Slot& slot = slot_for(*g_sessions, role);
  if (!slot.session) return fail("model session for " + role + " is not loaded");
  return run_session(slot.session.get(), input);
}

SessionCacheInfo session_cache_info() {
  // A plain guard, so the counts can still be read when the cache is poisoned.
  std::lock_guard lock(g_mutex);
  SessionCacheInfo info;
  if (!g_sessions) return info;
  info.created = true;
  info.pose_path = g_sessions->pose.path;
  info.layout_path = g_sessions->layout.path;
  info.pose_loads = g_sessions->pose.loads;
  info.layout_loads = g_sessions->layout.loads;
  return info;
}

namespace bench_hooks {
// Negative counts become 0, the library's default.
void set_inference_threads(int threads) { g_inference_threads.store(std::max(0, threads)); }
}  // namespace bench_hooks

namespace testing_hooks {
// The throw unwinds through the CacheLock, whose destructor sets the flag; the catch then swallows
// the exception.
void poison_sessions_lock() {
  try {
    CacheLock lock;
    throw std::runtime_error("task failed while holding the model lock");
  } catch (const std::runtime_error&) {
  }
}
// Uses a plain guard because it must work on a poisoned cache. Load counts restart from zero,
// while the environment stays.
void reset_sessions() {
  std::lock_guard lock(g_mutex);
  g_sessions.reset();
  g_poisoned = false;
}
}  // namespace testing_hooks

}  // namespace brenquist::recognition
