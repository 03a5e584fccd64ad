// One running host per application data folder. Two hosts on one folder (two login sessions of one user
// have two session buses, so the bus's single-instance guard does not see both) would each write the
// store from their own state, and the last write would drop what the other kept.
#pragma once

#include <filesystem>
#include <string>

namespace brenquist {

class FolderLock {
 public:
  enum class State { Held, Busy, Unavailable };

  // Takes an exclusive lock (flock) on `folder`/"instance.lock", held as long as this object lives. The
  // descriptor is closed on exec, so the engine and other children never keep the lock alive.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  // Why the lock could not be taken (Unavailable: the lock file cannot be opened or locked).
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
  std::string error_;
};

}  // namespace brenquist
