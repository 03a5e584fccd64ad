/*
 * Checks how files are replaced so that a failure or a kill leaves the old content whole. New text
 * goes to a temporary file beside the target and is then renamed over it, so the tests look at
 * both the target and what else remains in the folder. The clean-up relies on the pattern of the
 * temporary names, which ties the naming, the recognising and the removing together: a change to
 * one needs the others changed too. The last test kills a real write in a child process to check
 * that chain from end to end.
 */
#include "lib/durable_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace brenquist::durable_file;

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, the same as
// an empty file does.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test an empty folder of its own and removes it afterwards. Tests in one process run
// one after another, so they can share the name, while the process id separates processes.
class DurableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bq-durable-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DurableFile, ReplaceFileSwapsTheContentAndLeavesNoTemporaryFile) {
  const fs::path path = dir_ / "key.json";
  // Longer than the first new text, so that writing over the file without shortening it would
  // leave a visible tail.
  std::ofstream(path) << "old, and longer than the new text";
  std::string large(300000, 'x');
  // A zero byte in the middle shows that the length of the text counts and that writing does not
  // stop at the first zero.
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
  // The temporary file would have to stand in the missing folder, so already creating it fails.
  EXPECT_EQ(replace_file(dir_ / "missing" / "key.json", "new"), "No such file or directory (os error 2)");
  EXPECT_EQ(slurp(path), "old");
  // The rename fails (a folder stands at the name): the folder stays and the temporary file is removed.
  fs::create_directories(dir_ / "folder" / "inside");
  EXPECT_EQ(replace_file(dir_ / "folder", "new"), os_error(EISDIR));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder" / "inside"));
  // The two entries are key.json and folder; the iterator does not go down into subfolders.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2) << "a temporary file stayed";
}

TEST_F(DurableFile, WriteSyncCloseWritesEverythingAndAlwaysClosesTheFile) {
  const fs::path path = dir_ / "picture.png";
  std::string bytes(1 << 20, '\0');
  // Multiplying by 7 runs through all 256 byte values before repeating, so lost, shifted or
  // altered bytes show up in the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write_sync_close(fd, bytes), "");
  // fcntl fails on a descriptor that is not open. This is checked before anything else is opened,
  // since the system hands out freed numbers again.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the file was left open";
  EXPECT_EQ(slurp(path), bytes);

  // A file opened for reading cannot be written: the write's error, and the file is closed all the same.
  int read_only = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  EXPECT_EQ(write_sync_close(read_only, "more"), "Bad file descriptor (os error 9)");
  EXPECT_EQ(::fcntl(read_only, F_GETFD), -1) << "the file was left open";
  EXPECT_EQ(slurp(path), bytes);
}

// The accepted form is a name ending in the suffix, then a number, a second number, eight
// lower-case hex digits and ".tmp", all joined by dots. Names may contain dots themselves, as
// "a.b.json" does. A match that is too loose would let the clean-up delete files that are not
// leftovers.
TEST_F(DurableFile, TemporaryNamesAreThoseOfReplaceFileOnly) {
  struct Case {
    const char* name;
    bool temporary;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"theme-preference.json.4242.0.0a1b2c3d.tmp", true},
           {"a.b.json.1.17.ffffffff.tmp", true},
           {"theme-preference.json.tmp", true},  // the fixed name of older builds
           {"theme-preference.json", false},
           {"notes.txt.4242.0.0a1b2c3d.tmp", false},  // another kind of file
           {".json.4242.0.0a1b2c3d.tmp", false},      // no name before the suffix
           {"k.json.4242.0.0A1B2C3D.tmp", false},     // written in lower case only
           {"k.json.4242.0.0a1b2c3.tmp", false},
           {"k.json.42x.0.0a1b2c3d.tmp", false},
           {"k.json.4242.0a1b2c3d.tmp", false},
           {"k.json.4242.0.0a1b2c3d.tmp.keep", false},
       })
    EXPECT_EQ(is_temporary_name(c.name, ".json"), c.temporary) << c.name;
}

TEST_F(DurableFile, StaleTemporaryFilesAreRemovedAndNothingElse) {
  // A write killed between creating its temporary file and the rename (here: the file made by hand).
  std::ofstream(dir_ / "k.json") << "kept";
  std::ofstream(dir_ / "k.json.999999.3.deadbeef.tmp") << "half a value";
  std::ofstream(dir_ / "k.json.tmp") << "older leftover";
  std::ofstream(dir_ / "notes.tmp") << "not ours";
  fs::create_directories(dir_ / "sub");
  std::ofstream(dir_ / "sub" / "k.json.1.1.00000000.tmp") << "below the folder";
  fs::create_directories(dir_ / "d.json.1.1.00000000.tmp");  // a folder of that name stays
  // The two are k.json.999999.3.deadbeef.tmp and k.json.tmp. Subfolders are not searched, and only
  // files are removed.
  EXPECT_EQ(remove_stale_temporaries(dir_, ".json"), 2u);
  EXPECT_EQ(slurp(dir_ / "k.json"), "kept");
  EXPECT_FALSE(fs::exists(dir_ / "k.json.999999.3.deadbeef.tmp"));
  EXPECT_FALSE(fs::exists(dir_ / "k.json.tmp"));
  EXPECT_TRUE(fs::exists(dir_ / "notes.tmp"));
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "k.json.1.1.00000000.tmp"));
  EXPECT_TRUE(fs::is_directory(dir_ / "d.json.1.1.00000000.tmp"));
  // A folder that does not exist counts as having nothing to clean and is no error.
  EXPECT_EQ(remove_stale_temporaries(dir_ / "missing", ".json"), 0u);
}

// A write killed mid-way (here by the file size limit's signal) leaves its temporary file, under a name
// that the clean-up recognises.
TEST_F(DurableFile, AKilledWriteLeavesATemporaryFileThatIsRecognisedAndRemoved) {
  const fs::path path = dir_ / "key.json";
  std::ofstream(path) << "old";
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Set in the child only, so the test process keeps its own limits. Files may grow to 16 bytes
    // there, and the signal for going past that is put back to its default action, which ends the
    // process.
    rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_DFL);
    // Of the 4096 bytes at most 16 fit, so the child dies here before any rename or tidying up. If
    // it did survive, _exit would end it normally, without running the rest of the tests a second
    // time, and the WIFSIGNALED check would fail.
    replace_file(path, std::string(4096, 'x'));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not killed";
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path() != path) left.push_back(e.path().filename().string());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(is_temporary_name(left[0], ".json")) << left[0];
  EXPECT_EQ(remove_stale_temporaries(dir_, ".json"), 1u);
  EXPECT_EQ(slurp(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
