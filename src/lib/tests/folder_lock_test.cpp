/*
 * Checks, through real lock objects on a temporary folder, that one object holds the folder at a
 * time and that releasing it frees the folder even while a child process started in between still
 * runs. It also checks that a folder which does not exist gives Unavailable. Taking the lock
 * happens in the constructor and its outcome is read from state(); destroying the object is the
 * release.
 */
#include "lib/folder_lock.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

extern char** environ;

namespace brenquist {
namespace {

namespace fs = std::filesystem;

class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bq-lock-" + std::to_string(::getpid()));
    // A crashed run with the same process id may have left files here, so the folder is emptied
    // before use.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FolderLockTest, OneHolderAtATime) {
  // Held in an optional so that the test can destroy it, and so release the lock, midway.
  std::optional<FolderLock> first(std::in_place, dir_);
  ASSERT_EQ(first->state(), FolderLock::State::Held) << first->error();
  FolderLock second(dir_);
  EXPECT_EQ(second.state(), FolderLock::State::Busy);
  first.reset();
  FolderLock third(dir_);
  EXPECT_EQ(third.state(), FolderLock::State::Held) << third.error();
}

TEST_F(FolderLockTest, AChildProcessDoesNotKeepTheLock) {
  std::optional<FolderLock> lock(std::in_place, dir_);
  ASSERT_EQ(lock->state(), FolderLock::State::Held);
  // A companion program started while the lock is held (the engine, say) outlives its release.
  pid_t child = -1;
  char sleep_cmd[] = "sleep", seconds[] = "30";
  char* argv[] = {sleep_cmd, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  // The child sleeps for 30 seconds, so it is still alive while the lock is released and taken
  // again.
  lock.reset();
  FolderLock again(dir_);
  EXPECT_EQ(again.state(), FolderLock::State::Held) << "the child kept the lock";
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
}

TEST_F(FolderLockTest, AFolderThatCannotHoldTheLockFileIsUnavailable) {
  FolderLock lock(dir_ / "missing");
  EXPECT_EQ(lock.state(), FolderLock::State::Unavailable);
  EXPECT_NE(lock.error().find("instance.lock"), std::string::npos) << lock.error();
}

}  // namespace
}  // namespace brenquist
