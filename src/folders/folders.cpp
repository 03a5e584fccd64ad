/*
 * Lists a folder that the user picked and reads single files out of it, for two commands. Each
 * command first refuses a folder that was_picked() does not know, then does its disk work through
 * ctx.blocking and waits for the result. Both go down the tree from one open directory to the next
 * and follow no link below the picked folder. A file's bytes go into the CdnBlobs store of
 * ctx.state, and the reply carries only an id and the total.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <future>

#include "cdn/blobs.h"
#include "folders/folders_module.h"
#include "lib/durable_file.h"
#include "lib/picked_files.h"

namespace brenquist::folders {

namespace fs = std::filesystem;

namespace {

using durable_file::os_error;

// Owns one descriptor and closes it once; a negative value means none. Copying is ruled out
// because two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// File names need not be valid UTF-8, which JSON strings have to be, so a path travels as an array
// of byte values: "é" in UTF-8 becomes [195, 169].
json bytes_of(const std::string& text) { return json(std::vector<std::uint8_t>(text.begin(), text.end())); }

// seen and stopped are shared by all levels of the recursion, so the entry limit holds for the
// whole tree, not for each folder.
struct Walk {
  json files = json::array();
  json skipped = json::array();
  std::size_t seen = 0;
  bool stopped = false;

  void skip(const std::string& path, const char* reason) {
    skipped.push_back({{"path", bytes_of(path)}, {"reason", reason}});
  }

  // Lists the folder open at `dir_fd` (taken over), whose path below the picked folder is `prefix`.
  void list(int dir_fd, const std::string& prefix, int depth) {
    // On success the stream owns dir_fd, and closedir() closes it; only after a failure must it be
    // closed by hand.
    DIR* dir = ::fdopendir(dir_fd);
    if (!dir) {
      ::close(dir_fd);
      skip(prefix, kSkippedUnreadable);
      return;
    }
    while (!stopped) {
      errno = 0;
      dirent* entry = ::readdir(dir);
      if (!entry) break;
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = prefix.empty() ? name : prefix + "/" + name;
      // Skipped entries count too. The first one over the limit is reported, and stopped then ends
      // the loops of all the folders above.
      if (++seen > kMaxEntries) {
        stopped = true;
        skip(path, kSkippedTooMany);
        break;
      }
      struct stat st {};
      // Without AT_SYMLINK_NOFOLLOW a link would look like its target and the link test below
      // would never match.
      if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        skip(path, kSkippedUnreadable);
      } else if (S_ISLNK(st.st_mode)) {
        skip(path, kSkippedLink);
      } else if (S_ISREG(st.st_mode)) {
        files.push_back({{"path", bytes_of(path)}, {"size", std::uint64_t(st.st_size)}});
      } else if (S_ISDIR(st.st_mode)) {
        // The picked folder has depth 0. Files at depth kMaxDepth are still listed; folders found
        // there are only reported.
        if (depth >= kMaxDepth) {
          skip(path, kSkippedTooDeep);
          continue;
        }
        // O_NOFOLLOW makes this fail if the folder was replaced by a link after the check above.
        int sub = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
          skip(path, kSkippedUnreadable);
        else
          list(sub, path, depth + 1);
      } else {
        skip(path, kSkippedSpecial);
      }
    }
    ::closedir(dir);
  }
};

// The picked folder itself may be a link (the user chose it); nothing below it is followed.
int open_folder(const fs::path& folder, std::string& error) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) error = os_error(errno);
  return fd;
}

// The caller waits in get() until f is done, so f may hold references to the caller's objects.
template <class F>
auto on_blocking(HostContext& ctx, F&& f) -> decltype(f()) {
  return ctx.blocking->submit(std::forward<F>(f)).get();
}

}  // namespace

json list_folder(const fs::path& folder, std::string& error) {
  int fd = open_folder(folder, error);
  if (fd < 0) return nullptr;
  Walk walk;
  walk.list(fd, "", 0);
  // "/data/x/" has an empty last part, so the name is taken from the parent path: "x".
  const fs::path norm = folder.lexically_normal();
  std::string name = (norm.has_filename() ? norm.filename() : norm.parent_path().filename()).string();
  return {{"name", bytes_of(name)}, {"files", std::move(walk.files)}, {"skipped", std::move(walk.skipped)}};
}

bool read_folder_file(const fs::path& folder, const std::string& relative, std::vector<std::uint8_t>& out,
                      std::string& error) {
  std::vector<std::string> names;
  // "a//b" splits into "a", "" and "b", and an empty path into one empty name, so names has at
  // least one element. The empty ones are refused below.
  for (std::size_t start = 0;;) {
    std::size_t slash = relative.find('/', start);
    names.push_back(relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // ".." would lead out of the folder, and a NUL would make c_str() end early and open another
  // name than the one checked.
  for (const auto& n : names)
    if (n.empty() || n == "." || n == ".." || n.find('\0') != std::string::npos) {
      error = "invalid path in the folder";
      return false;
    }
  int at = open_folder(folder, error);
  if (at < 0) return false;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    int sub = ::openat(at, names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved because close() may change errno.
    const int err = errno;
    ::close(at);
    if (sub < 0) {
      error = os_error(err);
      return false;
    }
    at = sub;
  }
  Fd dir(at);
  // O_NONBLOCK keeps the open from waiting for a writer if the name is a pipe; the type check
  // below then refuses it.
  Fd file(::openat(dir.get(), names.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    error = os_error(errno);
    return false;
  }
  struct stat st {};
  // Asks the open descriptor, not the path, so the file that was checked is the one that is read.
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  const std::string too_large = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
  if (std::uint64_t(st.st_size) > kMaxFileBytes) {
    error = too_large;
    return false;
  }
  out.clear();
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(file.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = os_error(errno);
      return false;
    }
    if (n == 0) break;
    // Checked again because the file can grow after its size was taken.
    if (out.size() + std::size_t(n) > kMaxFileBytes) {
      error = too_large;
      return false;
    }
    out.insert(out.end(), buf, buf + n);
  }
  return true;
}

void register_state(ManagedState&) {}

Reply folder_list_files(const json& args, HostContext& ctx) {
  const fs::path folder = args.at("folder").get<std::string>();
  if (!picked_files::was_picked(folder)) return Reply::fail("the folder was not chosen in the folder dialog");
  // A std::future_error means that the task went away without leaving a result; other exceptions
  // pass through.
  try {
    return on_blocking(ctx, [folder] {
      std::string error;
      json listing = list_folder(folder, error);
      return error.empty() ? Reply::of(std::move(listing)) : Reply::fail(error);
    });
  } catch (const std::future_error&) {
    return Reply::fail("background task failed");
  }
}

Reply folder_read_file(const json& args, HostContext& ctx) {
  const fs::path folder = args.at("folder").get<std::string>();
  // The same byte form as in the listing, so a name that is not UTF-8 comes back unchanged.
  const auto path = args.at("path").get<std::vector<std::uint8_t>>();
  if (!picked_files::was_picked(folder)) return Reply::fail("the folder was not chosen in the folder dialog");
  try {
    return on_blocking(ctx, [&ctx, folder, relative = std::string(path.begin(), path.end())] {
      std::vector<std::uint8_t> bytes;
      std::string error;
      if (!read_folder_file(folder, relative, bytes, error)) return Reply::fail(error);
      // Taken before the bytes are moved into the store.
      const std::uint64_t total = bytes.size();
      // An empty file stores nothing and gets id 0, the same handle as an empty download.
      if (total == 0) return Reply::of({{"id", 0}, {"total", 0}});
      auto id = ctx.state->get<cdn::CdnBlobs>().insert(std::move(bytes));
      if (!id) return Reply::fail(id.error());
      return Reply::of({{"id", *id}, {"total", total}});
    });
  } catch (const std::future_error&) {
    return Reply::fail("background task failed");
  }
}

void install_commands(CommandRegistry& registry) {
  registry.set_body("folder_list_files", folder_list_files);
  registry.set_body("folder_read_file", folder_read_file);
}

}  // namespace brenquist::folders
