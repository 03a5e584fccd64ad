// The clipboard under a private Xvfb: xclip offers a picture (or text), GTK reads it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "cdn/testing/tls_test_server.h"
#include "fixtures.h"
#include "lib/test_support.h"
#include "recognition/recognition_module.h"

// POSIX leaves this declaration to the program. Passing environ to the children lets them see the
// DISPLAY value set by the fixture.
extern char** environ;

namespace brenquist::recognition {
namespace {

namespace fs = std::filesystem;

// Starts a program found through PATH and returns its pid, or -1 on failure. argv is taken by
// value because the child's arguments point into these strings, which must stay writable and alive
// until the spawn returns. stdin_fd remains open in the parent, for the caller to close.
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
  // A pid of 0 or -1 would make kill signal a whole group or every process it may reach, so an
  // unstarted child is filtered out here.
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
  // The read end reports end of file only when every copy of the write end is closed, which is why
  // the parent gave up its own just above.
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  ::close(fds[0]);
  // Waiting comes after the pipe is drained; the other way round, a child with more output than
  // the pipe holds would block forever.
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  return out;
}

// One X server serves the whole suite, and GTK is connected to it once; each test has its own
// xclip process and temporary folder.
class Clipboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Xvfb picks a free display itself and writes its number to the pipe when it is ready.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The pipe is created without close-on-exec, so the child inherits the write end under the
    // same number that is passed as text.
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    ::close(fds[1]);
    ASSERT_GT(xvfb_, 0) << "Xvfb could not be started";
    // The number ends at the newline, so "99" and a newline give ":99". If Xvfb exits early, the
    // read returns 0 and the number stays empty.
    std::string number;
    char ch;
    while (::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display number";
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // GTK picks its display from the environment, so DISPLAY has to be set, and the Wayland
    // variable removed, before this call.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK could not open " << display_;
  }
  static void TearDownTestSuite() {
    stop(xvfb_);
    xvfb_ = -1;
  }
  // The offer ends with the process that owns it, so the next test does not meet this one's
  // content.
  void TearDown() override { stop(xclip_); }

  // Offers a file on the clipboard with the given target type and waits until the target is listed.
  void offer(const fs::path& file, const std::string& target) {
    int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // With -quiet xclip stays in the foreground, so this pid is the selection's owner and stop
    // really ends the offer.
    xclip_ = spawn({"xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i"}, fd, /*quiet=*/true);
    ::close(fd);
    ASSERT_GT(xclip_, 0) << "xclip could not be started";
    // xclip takes the selection at a moment of its own, so the target list is polled: 100 tries
    // with 50 ms pauses, about 5 seconds plus the time of the queries.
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
  // Offset 24 follows the 8-byte signature, 4 bytes of length, 4 of type and 4 each of width and
  // height; the colour type comes next.
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 6);
  auto decoded = decode_image(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->width, 7u);
  EXPECT_EQ(decoded->height, 5u);
  // The source had no alpha, so equal pixels show that the trip through RGBA left the colours
  // unchanged.
  EXPECT_EQ(decoded->pixels, picture.pixels);
}

// A PNG of 30000 × 30000 one-bit pixels, all zero: about 110 KB that would decode to gigabytes.
void write_png_bomb(const fs::path& file, uint32_t side) {
  std::ofstream out(file, std::ios::binary);
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  auto chunk = [&](const char* type, const std::string& data) {
    // A PNG checksum covers the type and the data but not the length, so those two are joined
    // first.
    std::string body = std::string(type, 4) + data;
    out << be32(uint32_t(data.size())) << body
        << be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  };
  out << std::string("\x89PNG\r\n\x1a\n", 8);
  chunk("IHDR", be32(side) + be32(side) + std::string{1, 0, 0, 0, 0});  // 1 bit, grey
  z_stream z{};
  deflateInit(&z, 9);
  // A row is its packed bits plus one filter byte: a side of 30000 gives 3750 + 1 = 3751 bytes.
  std::string row((side + 7) / 8 + 1, '\0'), idat(1 << 20, '\0'), compressed;
  // The loop runs once more than there are rows; that last pass supplies no input and only
  // finishes the stream.
  for (uint32_t y = 0; y <= side; ++y) {
    const bool last = y == side;
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = last ? 0 : uInt(row.size());
    // A completely filled output buffer may mean that more is pending, so deflate is called again
    // until some room is left.
    do {
      z.next_out = reinterpret_cast<Bytef*>(idat.data());
      z.avail_out = uInt(idat.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.append(idat.data(), idat.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk("IDAT", compressed);
  chunk("IEND", "");
}

// On Linux ru_maxrss is in kilobytes and is a peak that never falls, so the difference of two
// readings shows only new growth.
long max_rss_kb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The picture's size is read from its header before anything is decoded: a small file announcing a
// huge picture is refused at once, without the gigabytes its pixels would take.
TEST_F(Clipboard, ADecompressionBombIsRefusedFromItsHeader) {
  brenquist::testing::FakeHost host(dir.path() / "host");
  fs::path file = dir.path() / "bomb.png";
  write_png_bomb(file, 30000);
  ASSERT_LT(fs::file_size(file), 200'000u);
  offer(file, "image/png");
  // Read after the file is built and offered, so that work is not counted against the paste.
  const long before = max_rss_kb();
  Reply r = recognition_paste_clipboard_image(json::object(), host.ctx);
  const long grown_mb = (max_rss_kb() - before) / 1024;
  std::printf("pasting the %ju-byte bomb grew the peak memory by %ld MB\n", std::uintmax_t(fs::file_size(file)),
              grown_mb);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "clipboard image too large");
  // At four bytes a pixel, 30000 × 30000 would need 3.6 GB, far above this limit.
  EXPECT_LT(grown_mb, 256) << "the picture was decoded";
}

// The clipboard does hold something here, but no picture, and the reply is the clipboard_empty
// error.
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
