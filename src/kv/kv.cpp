/*
 * Stores, reads and removes one text file per key. Each command body follows the same path:
 * kv_path checks the key and makes the folder on the calling thread, on_blocking runs the file
 * work on the blocking pool and waits for it, and the outcome becomes a Reply. Writes and removals
 * of a key share a lock; reads take none, because a write replaces the file as a whole.
 * start_values_script skips the pool and reads the files directly.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "kv/kv_module.h"
#include "lib/durable_file.h"
#include "lib/utf8.h"

namespace brenquist::kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInvalidKey = "invalid kv key";
constexpr const char* kTaskLost = "background task failed";

using durable_file::os_error;

// Writes and removals of one key from this process run one after another, in the order they came.
// (Other processes may write the same key: each write has a temporary file of its own.)
class KeyLocks {
 public:
  // mutex_ guards only the lookup; the caller locks the returned mutex afterwards, so a slow write
  // of one key does not hold up the others. Entries are never erased, so one path gets the same
  // mutex for the life of the process.
  std::shared_ptr<std::mutex> for_path(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto& slot = locks_[path];
    if (!slot) slot = std::make_shared<std::mutex>();
    return slot;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<std::mutex>> locks_;
};

KeyLocks& key_locks() {
  static KeyLocks locks;
  return locks;
}

// Steps from character to character by the decoded length and stops at the first malformed
// sequence. Empty text is valid.
bool valid_utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    auto cp = utf8::decode_at(s, i);
    if (!cp) return false;
    i += cp->length;
  }
  return true;
}

// not_found is set only together with ok == false. text counts only when ok is true: after a
// failed read or a passed limit it may still hold the part read so far.
struct IoResult {
  bool ok = true;
  bool not_found = false;
  std::string error;
  std::string text;
};

// Reads a whole key file; with a `limit`, a file larger than that is an error ("too large").
IoResult read_text(const fs::path& path, std::size_t limit = 0) {
  IoResult r;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.ok = false;
    // Only a missing file counts as absence. A folder at this path can be opened, but the read
    // below then fails, so it is reported as an error.
    r.not_found = errno == ENOENT;
    r.error = os_error(errno);
    return r;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.ok = false;
      r.error = os_error(errno);
      break;
    }
    if (n == 0) break;
    r.text.append(buf, static_cast<std::size_t>(n));
    // A limit of 0 means none. With 1000, a file of 1000 bytes passes and one of 1001 fails;
    // reading stops at most one buffer past the limit.
    if (limit != 0 && r.text.size() > limit) {
      r.ok = false;
      r.error = "too large";
      break;
    }
  }
  ::close(fd);
  // Checked on the whole text, since a character may be split between two buffers.
  if (r.ok && !valid_utf8(r.text)) {
    r.ok = false;
    r.error = "stream did not contain valid UTF-8";
    r.text.clear();
  }
  return r;
}

// If the pool destroys the task without running it, get() throws a future_error, and the caller
// receives a default value with lost set. Callers must test lost first: a default IoResult has ok
// == true, and an empty error string means success.
template <class F>
auto on_blocking(HostContext& ctx, F&& f, bool& lost) -> decltype(f()) {
  lost = false;
  try {
    return ctx.blocking->submit(std::forward<F>(f)).get();
  } catch (const std::future_error&) {
    lost = true;
    return {};
  }
}

}  // namespace

bool valid_key(std::string_view key) {
  if (key.empty() || key.find("..") != std::string_view::npos) return false;
  for (char c : key) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_';
    if (!ok) return false;
  }
  return true;
}

KvPath kv_path(const HostPaths& paths, std::string_view key) {
  // The key is checked before the folder is created, so a bad key leaves nothing on disk.
  if (!valid_key(key)) return {{}, kInvalidKey};
  if (paths.app_data_dir.empty()) return {{}, "the application data folder is not available"};
  fs::path dir = paths.app_data_dir / "kv";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return {{}, os_error(ec.value())};
  return {dir / (std::string(key) + ".json"), ""};
}

Reply kv_get(const json& args, HostContext& ctx) {
  auto p = kv_path(ctx.paths, args.at("key").get<std::string>());
  if (!p.ok()) return Reply::fail(p.error);
  bool lost = false;
  IoResult r = on_blocking(ctx, [path = p.path] { return read_text(path); }, lost);
  if (lost) return Reply::fail(kTaskLost);
  if (r.ok) return Reply::of(r.text);
  // An absent key gives null, while an empty file gives "" above.
  if (r.not_found) return Reply::of(nullptr);
  return Reply::fail(r.error);
}

Reply kv_set(const json& args, HostContext& ctx) {
  auto p = kv_path(ctx.paths, args.at("key").get<std::string>());
  if (!p.ok()) return Reply::fail(p.error);
  bool lost = false;
  // The value is copied out of args while the lambda is built, on the calling thread; the pool
  // works on its own copies.
  std::string error = on_blocking(
      ctx,
      [path = p.path, value = args.at("value").get<std::string>()] {
        auto lock = key_locks().for_path(path.string());
        std::lock_guard guard(*lock);
        // The old key file is never removed first: a failure at any step leaves either the old text or
        // the new one in place.
        return durable_file::replace_file(path, value);
      },
      lost);
  if (lost) return Reply::fail(kTaskLost);
  if (!error.empty()) return Reply::fail(error);
  return Reply::of(nullptr);
}

Reply kv_remove(const json& args, HostContext& ctx) {
  auto p = kv_path(ctx.paths, args.at("key").get<std::string>());
  if (!p.ok()) return Reply::fail(p.error);
  bool lost = false;
  std::string error = on_blocking(
      ctx,
      [path = p.path] {
        auto lock = key_locks().for_path(path.string());
        std::lock_guard guard(*lock);
        // Removing a key that does not exist counts as success.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return os_error(errno);
        return std::string();
      },
      lost);
  if (lost) return Reply::fail(kTaskLost);
  if (!error.empty()) return Reply::fail(error);
  return Reply::of(nullptr);
}

std::string start_values_script(const HostPaths& paths, std::span<const std::string_view> keys, std::size_t limit) {
  json values = json::object();
  if (!paths.app_data_dir.empty()) {
    const fs::path dir = paths.app_data_dir / "kv";
    for (std::string_view key : keys) {
      // The path is built here and not by kv_path, which would create the store folder.
      if (!valid_key(key)) continue;
      IoResult r = read_text(dir / (std::string(key) + ".json"), limit);
      if (r.ok) {
        values[std::string(key)] = std::move(r.text);
      } else if (r.not_found) {
        values[std::string(key)] = nullptr;
      }
    }
  }
  // ASCII only: every character outside it, U+2028 and U+2029 among them, becomes a \u escape.
  std::string literal = values.dump(-1, ' ', true);
  std::string script = "window.__BRENQUIST_STORED__ = ";
  script.reserve(script.size() + literal.size() + 2);
  for (char c : literal) {
    if (c == '<') {
      script += "\\u003c";  // "<" only occurs inside the strings
    } else {
      script += c;
    }
  }
  script += ";";
  return script;
}

void remove_stale_temporary_files(const HostPaths& paths) {
  // With an empty data folder the path would be a relative "kv" in the working directory.
  if (!paths.app_data_dir.empty()) durable_file::remove_stale_temporaries(paths.app_data_dir / "kv", ".json");
}

void register_state(ManagedState&) {}

void install_commands(CommandRegistry& registry) {
  registry.set_body("kv_get", kv_get);
  registry.set_body("kv_set", kv_set);
  registry.set_body("kv_remove", kv_remove);
}

}  // namespace brenquist::kv
