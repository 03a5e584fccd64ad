// The engine slot and the four engine commands, with the task that forwards the engine's output.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "pikafish/child_process.h"
#include "pikafish/output_lines.h"
#include "pikafish/pikafish_module.h"

namespace brenquist::pikafish {

namespace fs = std::filesystem;

namespace {

// Events of one engine pass through here: only the engine the slot currently holds may speak, so lines
// that a stopped engine prints while it shuts down never look like lines of the engine started after it.
class EmitGate {
 public:
  // Numbers start at 1 and 0 means that no engine is live. The first engine gets 1 and, after its
  // close, the next gets 2, so a late line of engine 1 cannot match engine 2.
  std::uint64_t open_next() {
    std::lock_guard lock(mutex_);
    live_ = ++last_;
    return live_;
  }
  // Closing an older number leaves a newer engine's output open. The sink is called under the same
  // mutex, so once this returns no emit of that generation is still in progress.
  void close(std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    if (live_ == generation) live_ = 0;
  }
  void emit(std::uint64_t generation, EventSink* sink, const char* event, const json& payload) {
    if (!sink) return;
    std::lock_guard lock(mutex_);
    if (live_ != generation) return;
    try {
      sink->emit(event, payload);
    } catch (...) {
      // A failure to emit is ignored.
    }
  }

 private:
  std::mutex mutex_;
  std::uint64_t live_ = 0, last_ = 0;
};

// The cwd is kept because pikafish_set_network_path shortens later paths against the folder this
// engine was started in.
struct EngineHandle {
  std::shared_ptr<ChildProcess> child;
  std::optional<fs::path> cwd;
  std::uint64_t generation = 0;
};

}  // namespace

// The one engine of the application. Running means: the slot holds a handle.
struct EngineSlot {
  std::mutex mutex;
  bool poisoned = false;  // a holder failed inside
  std::optional<EngineHandle> handle;
  std::shared_ptr<EmitGate> gate = std::make_shared<EmitGate>();

  ~EngineSlot() {
    // Only reached when the slot itself goes away (tests); the application ends without it.
    if (handle) handle->child->kill_and_reap();
  }
};

namespace {

// The slot's lock; a holder that leaves by an exception leaves the slot poisoned.
class SlotLock {
 public:
  explicit SlotLock(EngineSlot& slot) : slot_(slot), lock_(slot.mutex), uncaught_(std::uncaught_exceptions()) {}
  // The body runs before lock_ is destroyed, so the flag is written while the mutex is still held.
  // Comparing counts, rather than testing for nonzero, keeps a lock taken during some other
  // unwinding from poisoning the slot. An early return of a failed Reply does not poison it.
  ~SlotLock() {
    if (std::uncaught_exceptions() > uncaught_) slot_.poisoned = true;
  }
  bool poisoned() const { return slot_.poisoned; }

 private:
  EngineSlot& slot_;
  std::unique_lock<std::mutex> lock_;
  int uncaught_;
};

bool is_valid_utf8(const std::string& s) { return decode_utf8_lossy(s) == s; }

// Path components without empty and "." ones (after the first), so "a//b/" and "a/./b" equal "a/b".
std::vector<std::string> components(const fs::path& p) {
  std::vector<std::string> out;
  for (const auto& part : p) {
    std::string s = part.string();
    if (s.empty() || (s == "." && !out.empty())) continue;
    out.push_back(std::move(s));
  }
  return out;
}

// Reads one engine's standard output and error until both end, then reaps the process.
void forward_output(std::shared_ptr<ChildProcess> child, int out_fd, int err_fd, std::shared_ptr<EmitGate> gate,
                    std::uint64_t generation, EventSink* events) {
  struct Stream {
    int fd;
    const char* event;
    LineJoiner joiner;
  } streams[2] = {{out_fd, "pikafish:output", LineJoiner()}, {err_fd, "pikafish:error", LineJoiner()}};
  std::vector<char> buffer(64 * 1024);
  std::vector<std::string> lines;
  auto send_lines = [&](const char* event) {
    for (const auto& line : lines) gate->emit(generation, events, event, line);
    lines.clear();
  };
  // The joiner is finished first so that lines it still yields go out under this stream's event.
  // The -1 takes the stream out of the next poll round.
  auto end_stream = [&](Stream& s) {
    s.joiner.finish(lines);
    send_lines(s.event);
    ::close(s.fd);
    s.fd = -1;
  };
  for (;;) {
    pollfd fds[2];
    int count = 0;
    Stream* which[2];
    for (auto& s : streams) {
      if (s.fd < 0) continue;
      fds[count] = {s.fd, POLLIN, 0};
      // Closed streams are left out, so positions can differ: once standard output has ended,
      // standard error is fds[0] but streams[1], and this array maps it back.
      which[count++] = &s;
    }
    if (count == 0) break;
    int rc = ::poll(fds, count, -1);
    if (rc < 0) {
      if (errno == EINTR) continue;
      gate->emit(generation, events, "pikafish:error", "engine output poll failed: " + os_error_text(errno));
      for (auto& s : streams)
        if (s.fd >= 0) end_stream(s);
      break;
    }
    for (int i = 0; i < count; ++i) {
      // Any event leads to a read, not just POLLIN: a hang-up may leave unread bytes in the pipe,
      // and a read of 0 shows that they are used up.
      if (fds[i].revents == 0) continue;
      Stream& s = *which[i];
      ssize_t n = ::read(s.fd, buffer.data(), buffer.size());
      if (n > 0) {
        s.joiner.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), lines);
        send_lines(s.event);
      } else if (n == 0) {
        end_stream(s);
      } else if (errno != EINTR && errno != EAGAIN) {
        gate->emit(generation, events, "pikafish:error", "engine output read failed: " + os_error_text(errno));
        end_stream(s);
      }
    }
  }
  // pikafish_stop may have killed and reaped the engine by now, in which case this returns at
  // once.
  child->wait_and_reap();
}

using EmitLine = std::function<void(const char* event, const std::string& line)>;

// Points a just-started engine at its network file and echoes the line's value as an output line. A
// failed write is dropped; a value that would not be one line is not sent.
void write_eval_file(ChildProcess& child, const fs::path& path, const std::optional<fs::path>& cwd,
                     const EmitLine& emit) {
  const std::string value = eval_file_value(path.string(), cwd);
  if (!safe_engine_text(value, false)) {
    emit("pikafish:error", kBadPath);
    return;
  }
  (void)child.write_all("setoption name EvalFile value " + value + "\n");
  emit("pikafish:output", "info string EvalFile -> " + value);
}

}  // namespace

void register_state(ManagedState& state) { state.emplace<EngineSlot>(); }

std::optional<std::uint64_t> file_len(const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

// Candidates are tried in order and the first match wins. With an expected size, a candidate of
// another length is passed over for the next one.
std::optional<fs::path> bundled_nnue(const HostPaths& paths, std::optional<std::uint64_t> expected_size) {
  if (paths.resource_dir.empty()) return std::nullopt;
  const fs::path candidates[] = {paths.resource_dir / kNnueFileName, paths.resource_dir / "resources" / kNnueFileName,
                                 paths.resource_dir / "_up_" / "resources" / kNnueFileName};
  for (const auto& candidate : candidates) {
    std::error_code ec;
    if (expected_size) {
      auto len = file_len(candidate);
      if (len && *len == *expected_size && fs::is_regular_file(candidate, ec)) return candidate;
    } else if (fs::is_regular_file(candidate, ec)) {
      return candidate;
    }
  }
  return std::nullopt;
}

AppNnuePaths app_nnue_paths(const HostPaths& paths) {
  AppNnuePaths out;
  if (paths.app_data_dir.empty()) {
    out.error = "unknown application data folder";
    return out;
  }
  out.dir = paths.app_data_dir / "pikafish";
  out.final_path = out.dir / kNnueFileName;
  out.partial_path = out.dir / (std::string(kNnueFileName) + ".partial");
  return out;
}

// A bundled network wins over the one in the data folder. Neither is checked for size here.
std::optional<fs::path> resolve_nnue_path(const HostPaths& paths) {
  if (auto bundled = bundled_nnue(paths, std::nullopt)) return bundled;
  auto app = app_nnue_paths(paths);
  std::error_code ec;
  if (app.ok() && fs::is_regular_file(app.final_path, ec)) return app.final_path;
  return std::nullopt;
}

// For cwd "/app/net" and an existing "/app/net/x.nnue" the value is "x.nnue"; a path in another
// folder goes out whole, with backslashes turned into slashes. Folders are compared by their text
// parts, so a link to the same folder gives the long form.
std::string eval_file_value(const std::string& path_text, const std::optional<fs::path>& cwd) {
  const fs::path path(path_text);
  if (cwd && path.has_parent_path() && components(path.parent_path()) == components(*cwd)) {
    const std::string name = path.filename().string();
    std::error_code ec;
    if (!name.empty() && is_valid_utf8(name) && fs::is_regular_file(*cwd / name, ec)) return name;
  }
  std::string value = path_text;
  for (char& c : value)
    if (c == '\\') c = '/';
  return value;
}

// A line break inside the text would start a second engine command. With allow_final_lf exactly
// one closing newline is forgiven: "go\n" passes, "go\n\n" and "go\r\n" do not.
bool safe_engine_text(std::string_view text, bool allow_final_lf) {
  if (allow_final_lf && !text.empty() && text.back() == '\n') text.remove_suffix(1);
  // The explicit length 3 keeps the zero byte in the set; a view built from the bare literal would
  // stop before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

Reply pikafish_start(const json&, HostContext& ctx) {
  auto& slot = ctx.state->get<EngineSlot>();
  std::shared_ptr<ChildProcess> child;
  std::uint64_t generation = 0;
  {
    // Held from the emptiness check until the handle is stored, so two starts at once cannot both
    // spawn. A failed lookup or spawn returns with the slot still empty.
    SlotLock lock(slot);
    if (lock.poisoned()) return Reply::fail(kPoisoned);
    if (slot.handle) return Reply::fail(kAlreadyRunning);

    const auto nnue = resolve_nnue_path(ctx.paths);
    std::optional<fs::path> cwd;
    // Running the engine in the network's own folder lets eval_file_value shorten the path to the
    // bare file name.
    if (nnue && nnue->has_parent_path()) cwd = nnue->parent_path();

    // The companion executable, by absolute path.
    std::error_code ec;
    // The child changes to cwd before it executes the file, so a relative path would be looked up
    // from the wrong folder.
    fs::path exe = fs::absolute(ctx.paths.companions() / kEngineFileName, ec);
    if (ec) return Reply::fail("sidecar lookup failed: " + os_error_text(ec.value()));
    if (::access(exe.c_str(), X_OK) != 0) return Reply::fail("sidecar lookup failed: " + os_error_text(errno));
    // The access check also succeeds for a folder with search permission, so the file type is
    // tested separately.
    if (!fs::is_regular_file(exe, ec)) return Reply::fail("sidecar lookup failed: not a file: " + exe.string());

    std::string spawn_error;
    auto process = ChildProcess::spawn(exe, cwd, &spawn_error);
    if (!process) return Reply::fail("sidecar spawn failed: " + spawn_error);
    child = std::move(process);
    // The generation must be open before the first emit below, or the gate would drop those lines.
    generation = slot.gate->open_next();

    const EmitLine emit = [&](const char* event, const std::string& line) {
      slot.gate->emit(generation, ctx.events, event, line);
    };
    if (nnue)
      write_eval_file(*child, *nnue, cwd, emit);
    else
      emit("pikafish:error", kNnueMissing);
    slot.handle = EngineHandle{child, cwd, generation};
  }

  const int out_fd = child->take_stdout();
  const int err_fd = child->take_stderr();
  // The task shares the child and the gate, so both stay alive even if the slot is emptied or
  // destroyed first. It takes over the two descriptors, which forward_output closes. The sink is a
  // plain pointer and has to outlive the task.
  ctx.workers->post([child, out_fd, err_fd, gate = slot.gate, generation, events = ctx.events] {
    forward_output(child, out_fd, err_fd, gate, generation, events);
  });
  return Reply::of();
}

Reply pikafish_send(const json& args, HostContext& ctx) {
  // Read before the lock is taken: a missing or non-string argument throws, and a throw under
  // SlotLock would poison the slot.
  std::string line = args.at("line").get<std::string>();
  if (!safe_engine_text(line, true)) return Reply::fail(kBadLine);
  if (line.empty() || line.back() != '\n') line += '\n';
  auto& slot = ctx.state->get<EngineSlot>();
  SlotLock lock(slot);
  if (lock.poisoned()) return Reply::fail(kPoisoned);
  if (!slot.handle) return Reply::fail(kNotRunning);
  std::string error = slot.handle->child->write_all(line);
  if (!error.empty()) return Reply::fail(error);
  return Reply::of();
}

Reply pikafish_set_network_path(const json& args, HostContext& ctx) {
  const std::string path = args.at("path").get<std::string>();
  auto& slot = ctx.state->get<EngineSlot>();
  SlotLock lock(slot);
  if (lock.poisoned()) return Reply::fail(kPoisoned);
  if (!slot.handle) return Reply::fail(kNotRunning);
  const std::string value = eval_file_value(path, slot.handle->cwd);
  if (!safe_engine_text(value, false)) return Reply::fail(kBadPath);
  std::string error = slot.handle->child->write_all("setoption name EvalFile value " + value + "\n");
  if (!error.empty()) return Reply::fail(error);
  return Reply::of();
}

Reply pikafish_stop(const json&, HostContext& ctx) {
  auto& slot = ctx.state->get<EngineSlot>();
  std::optional<EngineHandle> handle;
  {
    SlotLock lock(slot);
    if (lock.poisoned()) return Reply::fail(kPoisoned);
    // Emptying the slot under the lock gives the shutdown to this call alone: a second stop finds
    // nothing and succeeds. The slow part runs after the lock is released, so a new engine can
    // start meanwhile.
    handle.swap(slot.handle);
    if (handle) slot.gate->close(handle->generation);  // from here on its lines go nowhere
  }
  if (handle) {
    (void)handle->child->write_all("quit\n");          // failures are ignored
    handle->child->wait_exit_for(kQuitGraceMs);        // ends early when the engine quits
    handle->child->kill_and_reap();                    // no-op for an engine that has already ended
  }
  return Reply::of();
}

// The start, send, network path and stop bodies fetch the EngineSlot from ctx.state, so
// register_state has to run before any of them is called.
void install_commands(CommandRegistry& registry) {
  registry.set_body("pikafish_ensure_nnue", &pikafish_ensure_nnue);
  registry.set_body("pikafish_start", &pikafish_start);
  registry.set_body("pikafish_send", &pikafish_send);
  registry.set_body("pikafish_set_network_path", &pikafish_set_network_path);
  registry.set_body("pikafish_stop", &pikafish_stop);
}

}  // namespace brenquist::pikafish
