/*
 * Replaces files by writing a uniquely named temporary file beside the target, flushing it and
 * renaming it over the target. A process killed midway leaves its temporary file behind, and
 * remove_stale_temporaries finds such files by the name pattern that replace_file builds, so the
 * two must change together.
 */
#include "durable_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brenquist::durable_file {

namespace {

std::uint32_t random_word() {
  std::uint32_t word = 0;
  // GRND_NONBLOCK keeps a write from waiting for the system's random pool; the clock stands in
  // then. The word only makes names differ, and O_EXCL settles a clash.
  if (::getrandom(&word, sizeof word, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof word))
    word = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return word;
}

}  // namespace

std::string os_error(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

std::string write_sync_close(int fd, std::string_view bytes) {
  std::string error;
  std::size_t done = 0;
  // write may take only part of the data, so each round goes on from what is already done.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = os_error(errno);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (error.empty() && ::fsync(fd) != 0) error = os_error(errno);
  // close can report a write error too, but an earlier failure is the one kept.
  if (::close(fd) != 0 && error.empty()) error = os_error(errno);
  return error;
}

void sync_folder(const std::filesystem::path& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

std::string replace_file(const std::filesystem::path& path, std::string_view bytes) {
  static std::atomic<std::uint64_t> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    char unique[64];
    // The counter separates writes within one process and the pid separates processes, as in
    // "a.json.812.3.0badf00d.tmp".
    std::snprintf(unique, sizeof unique, ".%ld.%llu.%08x.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(counter.fetch_add(1)), static_cast<unsigned>(random_word()));
    tmp = path.string() + unique;
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; other errors would come back each time.
    if (fd < 0 && errno != EEXIST) return os_error(errno);
  }
  if (fd < 0) return os_error(EEXIST);
  if (std::string error = write_sync_close(fd, bytes); !error.empty()) {
    ::unlink(tmp.c_str());
    return error;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    // errno is saved first because unlink may overwrite it.
    int err = errno;
    ::unlink(tmp.c_str());
    return os_error(err);
  }
  sync_folder(path.parent_path());
  return "";
}

namespace {

bool all_of(std::string_view text, bool (*pred)(char)) {
  if (text.empty()) return false;
  for (char c : text)
    if (!pred(c)) return false;
  return true;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Lower case only, matching the %08x in replace_file.
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

}  // namespace

bool is_temporary_name(std::string_view name, std::string_view suffix) {
  constexpr std::string_view kTmp = ".tmp";
  if (name.size() <= kTmp.size() || !name.ends_with(kTmp)) return false;
  name.remove_suffix(kTmp.size());
  // The stem must be longer than the suffix: with ".json", "a.json" counts but a bare ".json" does
  // not.
  auto has_stem = [&](std::string_view base) { return base.size() > suffix.size() && base.ends_with(suffix); };
  if (has_stem(name)) return true;  // "<name>.tmp"
  // "<name>.<pid>.<n>.<8 hex>"
  for (int part = 0; part < 3; ++part) {
    // Fields are taken from the right. "a.json.812.3.0badf00d" gives up "0badf00d", "3" and "812",
    // which leaves "a.json" for the stem check.
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view field = name.substr(dot + 1);
    if (part == 0 ? !(field.size() == 8 && all_of(field, is_hex)) : !all_of(field, is_digit)) return false;
    name = name.substr(0, dot);
  }
  return has_stem(name);
}

std::size_t remove_stale_temporaries(const std::filesystem::path& folder, std::string_view suffix) {
  std::size_t removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // is_regular_file follows links, so a link to a regular file has to be ruled out separately.
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    if (!is_temporary_name(entry.path().filename().string(), suffix)) continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  if (removed > 0) sync_folder(folder);
  return removed;
}

}  // namespace brenquist::durable_file
