#include "lib/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace brenquist::durable_file;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DurableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bq-durable-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DurableFile, ReplaceFileSwapsTheContentAndLeavesNoTemporaryFile) {
  const fs::path path = dir_ / "key.json";
  std::ofstream(path) << "old, and longer than the new text";
  std::string large(300000, 'x');
  large[12345] = '\0';
  for (const std::string& text : {std::string("new"), std::string(), large}) {
    EXPECT_EQ(replace_file(path, text), "");
    EXPECT_EQ(slurp(path), text);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "a temporary file stayed";
  }
}

TEST_F(DurableFile, AFailedReplaceReportsTheSystemErrorAndKeepsTheOldContent) {
  const fs::path path = dir_ / "key.json";
  std::ofstream(path) << "old";
  EXPECT_EQ(replace_file(dir_ / "missing" / "key.json", "new"), "No such file or directory (os error 2)");
  EXPECT_EQ(slurp(path), "old");
  // The rename fails (a folder stands at the name): the folder stays and the temporary file is removed.
  fs::create_directories(dir_ / "folder" / "inside");
  EXPECT_EQ(replace_file(dir_ / "folder", "new"), os_error(EISDIR));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder" / "inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2) << "a temporary file stayed";
}

TEST_F(DurableFile, WriteSyncCloseWritesEverythingAndAlwaysClosesTheFile) {
  const fs::path path = dir_ / "picture.png";
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write_sync_close(fd, bytes), "");
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the file was left open";
  EXPECT_EQ(slurp(path), bytes);

  // A file opened for reading cannot be written: the write's error, and the file is closed all the same.
  int read_only = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  EXPECT_EQ(write_sync_close(read_only, "more"), "Bad file descriptor (os error 9)");
  EXPECT_EQ(::fcntl(read_only, F_GETFD), -1) << "the file was left open";
  EXPECT_EQ(slurp(path), bytes);
}

}  // namespace
