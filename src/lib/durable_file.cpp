#include "durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brenquist::durable_file {

std::string os_error(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

std::string write_sync_close(int fd, std::string_view bytes) {
  std::string error;
  std::size_t done = 0;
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

std::string replace_file(const std::filesystem::path& path, const std::filesystem::path& tmp,
                         std::string_view bytes) {
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return os_error(errno);
  if (std::string error = write_sync_close(fd, bytes); !error.empty()) return error;
  if (::rename(tmp.c_str(), path.c_str()) != 0) return os_error(errno);
  sync_folder(path.parent_path());
  return "";
}

}  // namespace brenquist::durable_file
