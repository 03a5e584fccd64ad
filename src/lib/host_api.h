// The contract between the host's command dispatcher and the modules that implement command bodies
// (kv, cdn, recognition, pikafish). A module depends on this header only, never on the desktop shell.
#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <utility>

#include <nlohmann/json.hpp>

namespace brenquist {

// Ordered, so that replies and event payloads keep their keys in the order the interface expects.
using json = nlohmann::ordered_json;

// A command's reply: a JSON value, or a plain error text. Bodies never reply with structured errors.
struct Reply {
  bool ok = true;
  json value;         // when ok (null for a body that gives nothing)
  std::string error;  // when !ok

  static Reply of(json v = nullptr) { return Reply{true, std::move(v), {}}; }
  static Reply fail(std::string message) { return Reply{false, nullptr, std::move(message)}; }
};

// Pushes a named event with a JSON payload to every web view. Safe to call from any thread; delivery
// happens on the main thread in the order of the calls.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(const std::string& event, const json& payload) = 0;
};

// Runs work off the caller's thread. `submit` returns a future; a task lost before it answered makes the
// future throw std::future_error (callers reply "background task failed").
class TaskPool {
 public:
  virtual ~TaskPool() = default;
  virtual void post(std::function<void()> task) = 0;

  template <class F>
  auto submit(F&& f) -> std::future<decltype(f())> {
    using R = decltype(f());
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
    auto result = task->get_future();
    post([task] { (*task)(); });
    return result;
  }
};

// Runs a function on the main (GTK) thread. `post` returns at once; `call` waits for the result and may
// not be used from the main thread itself.
class MainThread {
 public:
  virtual ~MainThread() = default;
  virtual void post(std::function<void()> fn) = 0;

  template <class F>
  auto call(F&& f) -> decltype(f()) {
    using R = decltype(f());
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
    auto result = task->get_future();
    post([task] { (*task)(); });
    return result.get();
  }
};

// Folders the host may use. Nothing is ever written beside the executable.
struct HostPaths {
  std::filesystem::path app_data_dir;  // $XDG_DATA_HOME/app.brenquist.desktop (created at start)
  std::filesystem::path exe_dir;       // folder of the running executable
  std::filesystem::path resource_dir;  // resources shipped with the application (read-only)
  std::filesystem::path temp_dir;      // the system's temporary folder
  // Companion executables (the engine): beside the executable in a build folder, in the private
  // libexec folder of an installed application. Empty means exe_dir.
  std::filesystem::path companion_dir;

  const std::filesystem::path& companions() const { return companion_dir.empty() ? exe_dir : companion_dir; }
};

// Managed state, registered once per type at start-up and reached by type.
class ManagedState {
 public:
  template <class T, class... A>
  T& emplace(A&&... args) {
    auto ptr = std::make_shared<T>(std::forward<A>(args)...);
    std::lock_guard lock(mutex_);
    auto [it, inserted] = items_.emplace(std::type_index(typeid(T)), ptr);
    if (!inserted) throw std::logic_error("managed state registered twice");
    return *ptr;
  }
  template <class T>
  T& get() const {
    std::lock_guard lock(mutex_);
    auto it = items_.find(std::type_index(typeid(T)));
    if (it == items_.end()) throw std::logic_error("managed state not registered");
    return *std::any_cast<std::shared_ptr<T>>(it->second);
  }
  template <class T>
  bool has() const {
    std::lock_guard lock(mutex_);
    return items_.count(std::type_index(typeid(T))) != 0;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::any> items_;
};

// Everything a command body may use.
struct HostContext {
  HostPaths paths;
  EventSink* events = nullptr;
  TaskPool* workers = nullptr;   // async command tasks
  TaskPool* blocking = nullptr;  // file I/O, downloads' file writes, inference
  MainThread* main = nullptr;    // the GTK main thread (clipboard reads etc.)
  ManagedState* state = nullptr;
};

// A command body. `args` holds the command's arguments, already decoded and type-checked by the
// dispatcher in the table's order (so `args.at("key").get<std::string>()` cannot fail for a required key;
// an optional argument that was absent or null is absent from `args`). Bodies of sync commands run on the
// main thread; bodies of async commands on a worker thread, where they may block on the blocking pool.
using CommandBody = std::function<Reply(const json& args, HostContext& ctx)>;

// What a module hands to the dispatcher: the bodies it implements, by command name.
class CommandRegistry {
 public:
  virtual ~CommandRegistry() = default;
  virtual void set_body(const std::string& command, CommandBody body) = 0;
};

}  // namespace brenquist
