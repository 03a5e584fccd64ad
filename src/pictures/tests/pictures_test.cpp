/*
 * Tests file names, base64, PNG checks and saving against real files in temporary folders. The
 * pictures are built here by a small PNG writer with its own checksums, and an encoder turns them
 * into base64, so the code under test is not used to make its own input. Tables cover names and
 * bad data; the Saving tests cover copies, links, size caps, a write that fails midway and the
 * choice of folder. That last one runs in a forked process with its own environment.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>

#include "pictures/pictures_module.h"

namespace brenquist::pictures {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The CRC that PNG chunks carry, worked out bit by bit without a table.
std::uint32_t crc32(std::string_view data) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    c ^= b;
    // 0u - (c & 1u) is all ones when the lowest bit is set and zero otherwise, so the polynomial
    // is applied exactly when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Writes the highest byte first, the order PNG uses for its numbers.
void put32(std::string& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

// The length counts the data alone, while the CRC covers the type as well, so the two are taken
// from different strings.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type) + data;
  out += body;
  put32(out, crc32(body));
}

// A real grey-scale PNG of width × height whose pixels are `shade`, its image data in stored deflate blocks.
std::string make_png(std::uint32_t width, std::uint32_t height, unsigned char shade) {
  // Each row is one filter byte and width pixels. A width of 0 still gives a byte per row, which
  // the test for a picture without pixels uses.
  std::string raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back('\0');  // no filter
    raw.append(width, static_cast<char>(shade));
  }
  // The two-byte zlib header; the deflate blocks and the checksum follow.
  std::string z = "\x78\x01";
  // A stored block has a 16-bit length, so it holds at most 65535 bytes. The test for at == 0
  // gives empty data one block too, since the stream needs a last one.
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
    // The lowest bit marks the last block; the zero bits above it mean "stored". A 200 × 200
    // picture has 200 * 201 = 40200 bytes and fits in one block.
    z.push_back(at + len >= raw.size() ? 1 : 0);
    // The length and then its complement, each with the low byte first, unlike the numbers written
    // by put32.
    z.push_back(static_cast<char>(len & 0xFF));
    z.push_back(static_cast<char>(len >> 8));
    z.push_back(static_cast<char>(~len & 0xFF));
    z.push_back(static_cast<char>((~len >> 8) & 0xFF));
    z.append(raw, at, len);
    if (raw.empty()) break;
  }
  // Adler-32 over the uncompressed bytes, which zlib puts at the end of its stream. Reducing at
  // each step keeps both sums small enough not to overflow.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put32(ihdr, width);
  put32(ihdr, height);
  // The explicit length is needed because of the zero bytes.
  ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, deflate, no interlace
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

std::string base64(std::string_view bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t t = (std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16) |
                      (std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(alphabet[(t >> s) & 63]);
  }
  // One byte left over gives two characters and "==", two give three and "=". For "a" the value is
  // 97 << 16, whose top groups are 24 and 16, so the text is "YQ==".
  if (std::size_t rest = bytes.size() - i) {
    std::uint32_t t = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) t |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(alphabet[(t >> 18) & 63]);
    out.push_back(alphabet[(t >> 12) & 63]);
    out.push_back(rest == 2 ? alphabet[(t >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  // A folder that was never made counts as empty, so tests can ask for "no file" without caring
  // whether it exists.
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// ---- names ----

struct NameCase {
  std::string given;
  std::string saved;
};

// gtest finds this through the type and calls it to show a case. It prints at most 24 bytes, with
// ? for those that are not printable ASCII, so long or broken names do not spoil the output.
void PrintTo(const NameCase& c, std::ostream* os) {
  std::string shown;
  for (unsigned char ch : c.given.substr(0, 24)) shown += ch >= 0x20 && ch < 0x7F ? std::string(1, ch) : "?";
  *os << '"' << shown << (c.given.size() > 24 ? "…" : "") << '"';
}

class Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Names, KeepOnlyASafeBaseNameEndingInPng) {
  EXPECT_EQ(sanitize_file_name(GetParam().given), GetParam().saved);
}

// In "a/b\\.." both separators count, which leaves "..", trimmed to nothing and replaced by the
// default. The name with zero bytes passes its length, as a C string would end early. "\x85" and
// "control" are separate literals because the c would otherwise be read as a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, Names,
    ::testing::Values(NameCase{"board.png", "board.png"}, NameCase{"board", "board.png"},
                      NameCase{"Thế cờ – 象棋.png", "Thế cờ – 象棋.png"}, NameCase{"x.jpg", "x.jpg.png"},
                      NameCase{"Shot.PNG", "Shot.PNG"}, NameCase{"../../etc/passwd", "passwd.png"},
                      NameCase{"/home/u/.bashrc", "bashrc.png"}, NameCase{"C:\\Users\\me\\pic.png", "pic.png"},
                      NameCase{"a/b\\..", "the-co.png"}, NameCase{"/tmp/", "the-co.png"}, NameCase{"", "the-co.png"},
                      NameCase{".png", "the-co.png"}, NameCase{"...png", "the-co.png"}, NameCase{"..", "the-co.png"},
                      NameCase{".hidden.png", "hidden.png"}, NameCase{" . spaced . .png ", "spaced.png"},
                      NameCase{"a\nb\tc\x7f\r.png", "abc.png"}, NameCase{std::string("nul\0byte", 8), "nulbyte.png"},
                      NameCase{"bad\x80\xff utf8", "bad utf8.png"}, NameCase{"c1\xc2\x85" "control", "c1control.png"},
                      NameCase{"\xc0\xaf overlong", "overlong.png"}, NameCase{std::string(300, 'a'), std::string(200, 'a') + ".png"},
                      // 3-byte characters are never cut in half: 66 of them fit in 200 bytes
                      NameCase{[] {
                                 std::string s;
                                 // 300 bytes, well over the cap of 200.
                                 for (int i = 0; i < 100; ++i) s += "象";
                                 return s;
                               }(),
                               [] {
                                 std::string s;
                                 // 66 * 3 = 198 bytes; a 67th character would need 201.
                                 for (int i = 0; i < 66; ++i) s += "象";
                                 return s + ".png";
                               }()}));

// ---- base64 and PNG checks ----

TEST(Base64, DecodesWhatItEncodesAndRefusesAnythingElse) {
  // Lengths from 0 to 4 go through each kind of padding, and the PNG adds a longer text with
  // arbitrary bytes.
  for (std::string bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                            std::string("\x00\xff\x10\x80", 4), make_png(3, 2, 7)})
    EXPECT_EQ(decode_base64(base64(bytes)), bytes) << base64(bytes);
  // Covers a length that is not a multiple of 4, padding too early or too long, white space, the
  // URL alphabet's '-' and '_', and padding before the last group.
  for (const char* bad : {"abc", "ab=c", "a===", "====", "YW Jj", "YWJj\n", "YW-j", "YW_j", "Y=Jj", "YQ==YQ=="})
    EXPECT_EQ(decode_base64(bad), std::nullopt) << bad;
}

TEST(PngCheck, AcceptsAWholePngAndNamesWhatIsWrongOtherwise) {
  const std::string png = make_png(4, 4, 200);
  EXPECT_EQ(check_png(png), "");
  EXPECT_EQ(check_png(""), "not a PNG image");
  EXPECT_EQ(check_png("GIF89a" + png.substr(6)), "not a PNG image");
  // Bytes 8 to 15 are replaced: the length stays 13 and the type becomes IHDX, so it is the type
  // check that fails.
  EXPECT_EQ(check_png(png.substr(0, 8) + std::string("\0\0\0\x0dIHDX", 8) + png.substr(16)), "not a PNG image (no header)");
  EXPECT_EQ(check_png(png.substr(0, png.size() - 1)), "incomplete PNG image");
  // The header is well formed with a width of 0, so the check gets as far as the pixels.
  std::string no_pixels = make_png(0, 3, 1);
  EXPECT_EQ(check_png(no_pixels), "not a PNG image (no pixels)");
}

// ---- saving ----

class Saving : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("bq-pictures-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    downloads_ = root_ / "home" / "Downloads";  // made by the first save
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_, downloads_;
};

TEST_F(Saving, NeverReplacesAFileAndNumbersTheCopies) {
  // Three shades give three different files, so comparing contents shows which picture went where.
  const std::string first = make_png(2, 2, 10), second = make_png(2, 2, 20), third = make_png(2, 2, 30);
  auto a = save_picture(downloads_, "Ván cờ 1.png", base64(first));
  auto b = save_picture(downloads_, "Ván cờ 1.png", base64(second));
  // Loses its folder part and gains ".png", so it asks for the same name as the first two and
  // becomes copy 3.
  auto c = save_picture(downloads_, "../Ván cờ 1", base64(third));
  ASSERT_TRUE(a.ok() && b.ok() && c.ok()) << a.error << b.error << c.error;
  EXPECT_EQ(a.path, downloads_ / "Ván cờ 1.png");
  EXPECT_EQ(b.path, downloads_ / "Ván cờ 1 (2).png");
  EXPECT_EQ(c.path, downloads_ / "Ván cờ 1 (3).png");
  EXPECT_EQ(slurp(a.path), first);
  EXPECT_EQ(slurp(b.path), second);
  EXPECT_EQ(slurp(c.path), third);
  EXPECT_EQ(names_in(root_ / "home"), std::set<std::string>{"Downloads"}) << "nothing written outside the folder";
}

TEST_F(Saving, PassesOverLinksAndFoldersThatHoldTheName) {
  fs::create_directories(downloads_ / "p.png");  // a folder
  // Opening without O_EXCL and O_NOFOLLOW would create the file the link points to.
  fs::create_symlink(root_ / "elsewhere.png", downloads_ / "p (2).png");  // a link to nothing yet
  auto r = save_picture(downloads_, "p.png", base64(make_png(1, 1, 0)));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.path, downloads_ / "p (3).png");
  EXPECT_FALSE(fs::exists(root_ / "elsewhere.png")) << "the link was followed";
}

struct BadData {
  const char* label;
  std::string base64;
  std::string error;
};

void PrintTo(const BadData& c, std::ostream* os) { *os << c.label; }

class BadPictures : public ::testing::TestWithParam<BadData> {
 protected:
  // Not created here: bad data is refused before save_picture makes its folder, and names_in takes
  // a missing folder as empty.
  fs::path folder = fs::temp_directory_path() / ("bq-pictures-bad-" + std::to_string(::getpid()));
  void TearDown() override { fs::remove_all(folder); }
};

TEST_P(BadPictures, AreRefusedAndLeaveNoFile) {
  auto r = save_picture(folder, "x.png", GetParam().base64);
  EXPECT_EQ(r.error, GetParam().error);
  EXPECT_TRUE(names_in(folder).empty());
}

// The data URL fails on its length: the 22 characters in front of the base64 text leave a
// remainder of 2 when divided by 4. The cut PNG keeps 60 bytes, enough for a whole header, so its
// missing end is what gets reported.
INSTANTIATE_TEST_SUITE_P(
    Table, BadPictures,
    ::testing::Values(BadData{"empty", "", "picture data is not a PNG image"},
                      BadData{"not base64", "!!!!", "picture data is not base64"},
                      BadData{"a data URL", "data:image/png;base64," + base64(make_png(1, 1, 0)), "picture data is not base64"},
                      BadData{"JPEG", base64("\xff\xd8\xff\xe0" + std::string(60, 'j')), "picture data is not a PNG image"},
                      BadData{"cut short", base64(make_png(8, 8, 1).substr(0, 60)), "picture data is incomplete PNG image"}),
    [](const auto& info) {
      // gtest allows letters, digits and underscores in test names, so spaces in the labels are
      // replaced.
      std::string s = info.param.label;
      for (auto& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return s;
    });

TEST_F(Saving, RefusesPicturesAboveTheCap) {
  const std::string png = make_png(64, 64, 99);
  // The picture has 4228 bytes and its text 5640 characters. The estimate 5640 / 4 * 3 - 2 is
  // exactly 4228, so a cap of 4227 refuses it before decoding.
  auto over = save_picture(downloads_, "big", base64(png), png.size() - 1);
  EXPECT_EQ(over.error, "picture too large (at most " + std::to_string(png.size() - 1) + " bytes)");
  EXPECT_TRUE(names_in(downloads_).empty());
  auto at = save_picture(downloads_, "big", base64(png), png.size());
  ASSERT_TRUE(at.ok()) << at.error;
  EXPECT_EQ(slurp(at.path), png);
  // The default cap: a text that decodes to a few bytes more than 32 MiB is refused.
  std::string huge((kMaxPictureBytes / 3 + 2) * 4, 'A');
  // The text has 44739248 characters, which hold at least 33554434 bytes, two above the cap. The
  // estimate from the length refuses it without decoding.
  auto refused = save_picture(downloads_, "huge", huge);
  EXPECT_EQ(refused.error, "picture too large (at most 33554432 bytes)");
  EXPECT_FALSE(fs::exists(downloads_ / "huge.png"));
}

TEST_F(Saving, AFailedWriteLeavesNoPartialFile) {
  // The process may not write files larger than 4 KiB: the write fails half-way.
  ::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit returns an error; by default the signal would end
  // the test process.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  fs::create_directories(downloads_);
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without special rights.
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The picture is over 40200 bytes, about ten times the limit, so the file is created and its
  // write then fails. The limit is restored before the checks, so that a failed one cannot leave
  // it in force for later tests.
  auto r = save_picture(downloads_, "partial", base64(make_png(200, 200, 5)));
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_NE(r.error.find("cannot write " + (downloads_ / "partial.png").string() + ": File too large"), std::string::npos)
      << r.error;
  EXPECT_TRUE(names_in(downloads_).empty());
}

TEST_F(Saving, AFolderThatCannotBeMadeIsAnError) {
  // A regular file stands where a parent folder is needed, so the folder cannot be created.
  std::ofstream(root_ / "file") << "x";
  auto r = save_picture(root_ / "file" / "Downloads", "x", base64(make_png(1, 1, 0)));
  EXPECT_EQ(r.error.rfind("cannot create the folder " + (root_ / "file" / "Downloads").string() + ": ", 0), 0u)
      << r.error;
}

// The folder as a fresh process with this environment sees it (the toolkit reads the user's folders
// once per process).
std::string downloads_folder_seen_with(const std::map<std::string, std::string>& env) {
  // Carries the child's answer back to the parent.
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // Changes the environment of the child alone; the test process keeps its own.
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::string seen = downloads_folder().string();
    // The path is far smaller than a pipe's buffer, so this does not block. The child then leaves
    // with _exit, without running the test program's exit handlers.
    ssize_t ignored = ::write(fds[1], seen.data(), seen.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string seen;
  char buf[512];
  // read returns 0 once no write end is open. The parent had to close its own copy first, or this
  // loop would wait forever.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) seen.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return seen;
}

TEST_F(Saving, GoesToTheUsersDownloadFolderElseDownloadsInTheHome) {
  fs::path home = root_ / "home", named = root_ / "named", plain = root_ / "plain";
  fs::create_directories(named);
  fs::create_directories(plain);
  // GLib reads this file from XDG_CONFIG_HOME and puts the home folder in place of $HOME. The
  // folder "plain" has no such file, so the second check gets Downloads under HOME.
  std::ofstream(named / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Tải về\"\n";
  EXPECT_EQ(downloads_folder_seen_with({{"HOME", home.string()}, {"XDG_CONFIG_HOME", named.string()}}),
            (home / "Tải về").string());
  EXPECT_EQ(downloads_folder_seen_with({{"HOME", home.string()}, {"XDG_CONFIG_HOME", plain.string()}}),
            (home / "Downloads").string());
}

}  // namespace
}  // namespace brenquist::pictures
