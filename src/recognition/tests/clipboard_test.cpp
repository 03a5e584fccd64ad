// The clipboard under a private Xvfb: xclip offers a picture (or text), GTK reads it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <thread>

#include "cdn/testing/tls_test_server.h"
#include "fixtures.h"
#include "lib/test_support.h"
#include "recognition/recognition_module.h"

extern char** environ;

namespace brenquist::recognition {
namespace {

namespace fs = std::filesystem;

pid_t spawn(std::vector<std::string> argv, int stdin_fd = -1, bool quiet = false) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Runs `argv` and gives its standard output.
std::string run_capture(std::vector<std::string> argv) {
  int fds[2];
  if (::pipe(fds) != 0) return "";
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  return out;
}

class Clipboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Xvfb picks a free display itself and writes its number to the pipe when it is ready.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    ::close(fds[1]);
    ASSERT_GT(xvfb_, 0) << "Xvfb could not be started";
    std::string number;
    char ch;
    while (::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display number";
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK could not open " << display_;
  }
  static void TearDownTestSuite() {
    stop(xvfb_);
    xvfb_ = -1;
  }
  void TearDown() override { stop(xclip_); }

  // Offers a file on the clipboard with the given target type and waits until the target is listed.
  void offer(const fs::path& file, const std::string& target) {
    int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    xclip_ = spawn({"xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i"}, fd, /*quiet=*/true);
    ::close(fd);
    ASSERT_GT(xclip_, 0) << "xclip could not be started";
    for (int i = 0; i < 100; ++i) {
      if (run_capture({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}).find(target) != std::string::npos)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "the clipboard never offered " << target;
  }

  static inline pid_t xvfb_ = -1;
  static inline std::string display_;
  pid_t xclip_ = -1;
  cdn::testing::TempDir dir;
};

TEST_F(Clipboard, PastedImageIsSavedAsRgbaPng) {
  brenquist::testing::FakeHost host(dir.path() / "host");
  RgbImage picture = fixtures::pattern(7, 5);
  fs::path file = dir.path() / "board.png";
  fixtures::write_file(file, fixtures::png_rgb(picture));
  offer(file, "image/png");
  Reply r = recognition_paste_clipboard_image(json::object(), host.ctx);
  ASSERT_TRUE(r.ok) << r.error;
  fs::path saved = r.value.get<std::string>();
  EXPECT_EQ(saved.filename(), "clipboard.png");
  auto bytes = fixtures::read_file(saved);
  // 8-bit RGBA PNG (colour type 6) of the same size and pixels.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 6);
  auto decoded = decode_image(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->width, 7u);
  EXPECT_EQ(decoded->height, 5u);
  EXPECT_EQ(decoded->pixels, picture.pixels);
}

TEST_F(Clipboard, TextOnlyIsClipboardEmpty) {
  brenquist::testing::FakeHost host(dir.path() / "host");
  fs::path file = dir.path() / "note.txt";
  fixtures::write_file(file, {'h', 'e', 'l', 'l', 'o'});
  offer(file, "UTF8_STRING");
  Reply r = recognition_paste_clipboard_image(json::object(), host.ctx);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error, "clipboard_empty");
}

}  // namespace
}  // namespace brenquist::recognition
