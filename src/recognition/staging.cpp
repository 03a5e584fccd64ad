/*
 * Keeps the pictures for recognition in one folder per user and moves bytes in and out of it.
 * Writers first call recognition_temp_dir, which creates or checks the folder, and then
 * write_private_file, which replaces the target in a single rename. Readers check the path with
 * is_staged_path, open it without following a link and read it under a size limit. Commands share
 * the folder on disk, plus the blob store through which read_staged_image hands over bytes by id.
 */
#include "recognition/staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "cdn/blobs.h"
#include "lib/picked_files.h"
#include "recognition/image.h"

namespace brenquist::recognition {
namespace fs = std::filesystem;

namespace {

// The code is a parameter so that a caller can save errno before its cleanup overwrites it. On
// Linux, 2 gives "No such file or directory (os error 2)".
std::string errno_text(int e) { return std::system_category().message(e) + " (os error " + std::to_string(e) + ")"; }

// Owns one descriptor and closes it at the end of the scope. Copying is deleted because two owners
// would close the same number twice, and the second close could hit a file opened since.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    // With -1 stored, the destructor leaves the descriptor to the caller.
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

// write may accept fewer bytes than offered, so the pointer and count advance by what was taken:
// if 60 of 100 go through, the next call offers the remaining 40. A size of zero succeeds without
// a call.
Status write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    data += n;
    size -= size_t(n);
  }
  return done();
}

// Opens a regular file for reading; inside the staging folder without following a link.
Outcome<int> open_regular(const fs::path& path, bool follow_links) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW));
  if (fd < 0) return fail(errno_text(errno));
  // fstat asks about the open descriptor, not the path, so the type checked belongs to the very
  // file that will be read, even if the name is replaced meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  // The caller now owns the descriptor; both callers wrap it in an Fd at once.
  return fd;
}

// Reads the whole file, refusing one above kMaxImageFileBytes (checked before it is read, and again as
// it is read, for a file that grows meanwhile).
Outcome<std::vector<uint8_t>> read_fd(int fd) {
  const std::string too_large = "the file is larger than " + std::to_string(kMaxImageFileBytes >> 20) + " MB";
  struct stat st {};
  if (::fstat(fd, &st) == 0 && uint64_t(st.st_size) > kMaxImageFileBytes) return fail(too_large);
  std::vector<uint8_t> out;
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    if (n == 0) break;
    // Tested before the append, so out never grows past the limit; a file of exactly the limit
    // still passes.
    if (out.size() + size_t(n) > kMaxImageFileBytes) return fail(too_large);
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

}  // namespace

Status ensure_private_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir.parent_path(), ec);
  if (ec) return fail(ec.message());
  // EEXIST is no failure here, since the checks below judge whatever already has the name. Only
  // this last level is made with 0700; the parents get the default mode.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(errno_text(errno));
  struct stat st {};
  // lstat describes a link itself, so a link to a folder fails the S_ISDIR test.
  if (::lstat(dir.c_str(), &st) != 0) return fail(errno_text(errno));
  if (!S_ISDIR(st.st_mode)) return fail("staging folder " + dir.string() + " is not a folder");
  if (st.st_uid != ::geteuid()) return fail("staging folder " + dir.string() + " belongs to another user");
  // 077 selects the group and other bits: 0755 leaves 055 and is tightened, while 0700 leaves 0
  // and is not touched.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return fail(errno_text(errno));
  return done();
}

Outcome<fs::path> recognition_temp_dir(const fs::path& system_temp) {
  if (system_temp.empty()) return fail("no temporary folder");
  // The user id keeps accounts that share one temporary folder apart: user 1000 gets
  // xiangqi-recognition-1000. remove_staged_files builds the same name, so the two must change
  // together.
  fs::path dir = system_temp / ("xiangqi-recognition-" + std::to_string(::geteuid()));
  if (auto s = ensure_private_dir(dir); !s) return s.failure();
  return dir;
}

Status write_private_file(const fs::path& dir, const std::string& name, std::span<const uint8_t> bytes) {
  // The temporary file sits in the target's own folder because rename cannot cross file systems.
  // mkstemp replaces the six X characters in place, so tmpl then holds the real name for the
  // cleanup and the rename.
  std::string tmpl = (dir / ("." + name + ".XXXXXX")).string();
  int raw = ::mkstemp(tmpl.data());  // created 0600
  if (raw < 0) return fail(errno_text(errno));
  Fd fd(raw);
  auto cleanup = [&] { ::unlink(tmpl.c_str()); };
  if (auto s = write_all(fd.get(), bytes.data(), bytes.size()); !s) {
    cleanup();
    return s;
  }
  // The data is flushed before the rename, so the final name does not come to stand for unwritten
  // content. close can report a late write error, hence its check; release keeps the guard from
  // closing again, and if fsync fails the guard still does the closing.
  if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
    int e = errno;
    cleanup();
    return fail(errno_text(e));
  }
  if (::rename(tmpl.c_str(), (dir / name).c_str()) != 0) {
    int e = errno;
    cleanup();
    return fail(errno_text(e));
  }
  // The new name is an entry of the folder, so the folder is flushed too. A failure here is
  // ignored, as the file is already in place.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return done();
}

std::string staged_extension(const fs::path& source) {
  std::string ext = source.extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // Only ASCII letters are lowered, whatever the locale: ".JPG" becomes "jpg". The choice concerns
  // the name alone; the content is not converted.
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (ext == "jpg" || ext == "jpeg" || ext == "png" || ext == "webp") return ext;
  return "png";
}

bool is_staged_path(const fs::path& dir, const fs::path& path) {
  if (!path.is_absolute()) return false;
  // The comparison is made on normalised text: dir/sub/../a.png becomes dir/a.png and passes,
  // while dir/../a.png has another parent and fails.
  fs::path norm = path.lexically_normal();
  if (norm.parent_path() != dir.lexically_normal()) return false;
  struct stat st {};
  if (::lstat(norm.c_str(), &st) != 0) return true;  // missing: the read itself reports it
  return S_ISREG(st.st_mode);
}

Outcome<std::string> stage_image(const HostContext& ctx, const std::string& source_path) {
  fs::path source(source_path);
  std::error_code ec;
  if (source_path.empty() || !fs::is_regular_file(source, ec)) return fail("image_unreadable");
  auto dir = recognition_temp_dir(ctx.paths.temp_dir);
  if (!dir) return dir.failure();
  // The fixed name means that a new source of the same kind replaces the previous one.
  const std::string name = "source." + staged_extension(source);
  fs::path target = *dir / name;
  // Staging the staged file itself copies nothing.
  if (fs::equivalent(source, target, ec) || source.lexically_normal() == target.lexically_normal())
    return target.string();
  // Only a file the user chose in the open dialog during this run (or one the host staged itself, such
  // as the pasted clipboard image) is copied: a page cannot name any other file to read it back.
  if (!is_staged_path(*dir, source) && !picked_files::was_picked(source))
    return fail("image_unreadable: the file was not chosen in the open dialog");
  // One source at a time: a staged source of another kind is no longer needed.
  for (const char* ext : {"jpg", "jpeg", "png", "webp"})
    if (std::string("source.") + ext != name) ::unlink((*dir / (std::string("source.") + ext)).c_str());
  auto fd = open_regular(source, /*follow_links=*/true);  // the user's own pick may be a link
  if (!fd) return fail("image_unreadable: " + fd.error());
  Fd guard(*fd);
  // The source is in memory before the target is written, so an unreadable or oversized one leaves
  // an earlier staged file of the same kind as it was.
  auto bytes = read_fd(guard.get());
  if (!bytes) return fail("image_unreadable: " + bytes.error());
  if (auto s = write_private_file(*dir, name, *bytes); !s) return fail("image_unreadable: " + s.error());
  return target.string();
}

void remove_staged_files(const fs::path& system_temp) {
  if (system_temp.empty()) return;
  // The name is built here because recognition_temp_dir would create a folder that is absent. The
  // type and owner are checked again before anything is deleted.
  fs::path dir = system_temp / ("xiangqi-recognition-" + std::to_string(::geteuid()));
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
  std::error_code ec;
  // Unlinking a link removes the link, not its target. Subfolders are skipped, and rmdir then
  // leaves the folder standing, since it removes only an empty one.
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec) || entry.is_symlink(ec)) ::unlink(entry.path().c_str());
  ::rmdir(dir.c_str());
}

Outcome<std::vector<uint8_t>> read_image_for_recognition(const HostContext& ctx, const std::string& path) {
  auto dir = recognition_temp_dir(ctx.paths.temp_dir);
  if (!dir) return fail("image_unreadable: " + dir.error());
  if (!is_staged_path(*dir, path)) return fail("image_unreadable: path is outside the staging folder");
  // Opens the same normalised form that is_staged_path judged; a link put there after that check
  // makes the open fail.
  auto fd = open_regular(fs::path(path).lexically_normal(), /*follow_links=*/false);
  if (!fd) return fail("image_unreadable: " + fd.error());
  Fd guard(*fd);
  auto bytes = read_fd(guard.get());
  if (!bytes) return fail("image_unreadable: " + bytes.error());
  return std::move(*bytes);
}

Outcome<json> read_staged_image(const HostContext& ctx, const std::string& path) {
  auto bytes = read_image_for_recognition(ctx, path);
  if (!bytes) return bytes.failure();
  json handle = json::object();
  // An empty file is not put in the blob store; the reply carries zero for both fields.
  if (bytes->empty()) {
    handle["id"] = 0;
    handle["total"] = 0;
    return handle;
  }
  // The size is taken before the move below gives the vector away.
  const uint64_t total = bytes->size();
  auto id = ctx.state->get<cdn::CdnBlobs>().insert(std::move(*bytes));
  if (!id) return fail(id.error());
  handle["id"] = *id;
  handle["total"] = total;
  return handle;
}

Outcome<std::string> save_cropped_image(const HostContext& ctx, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return fail("image_unreadable");
  auto dir = recognition_temp_dir(ctx.paths.temp_dir);
  if (!dir) return dir.failure();
  if (auto s = write_private_file(*dir, "cropped.jpg", bytes); !s) return s.failure();
  return (*dir / "cropped.jpg").string();
}

}  // namespace brenquist::recognition
