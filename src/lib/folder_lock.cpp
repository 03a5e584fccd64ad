/*
 * Takes a non-blocking exclusive lock on a file in the folder and records whether it was held,
 * busy or unavailable. The open descriptor carries the lock, so closing it in the destructor gives
 * the lock up.
 */
#include "lib/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "lib/durable_file.h"

namespace brenquist {

FolderLock::FolderLock(const std::filesystem::path& folder) {
  const auto path = folder / "instance.lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error_ = path.string() + ": " + durable_file::os_error(errno);
    return;
  }
  int rc;
  do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    state_ = State::Held;
    return;
  }
  // EWOULDBLOCK means that another open descriptor holds the lock. errno is saved before later
  // calls can change it.
  const int err = errno;
  state_ = err == EWOULDBLOCK ? State::Busy : State::Unavailable;
  error_ = path.string() + ": " + durable_file::os_error(err);
  ::close(fd_);
  // Marks the descriptor as closed, so the destructor does not close it a second time.
  fd_ = -1;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace brenquist
