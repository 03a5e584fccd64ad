/*
 * Saves a base64 PNG sent by the interface as a new file in the downloads folder. The command body
 * hands the work to the blocking pool, where save_picture checks the size, decodes, checks the PNG
 * and only then touches the disk. The file name is reduced to a harmless base name, and a number
 * is added until a free name is found. Failures travel back as text in SaveResult and become
 * failed replies.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <future>

#include "lib/durable_file.h"
#include "lib/utf8.h"
#include "pictures/pictures_module.h"

namespace brenquist::pictures {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDefaultStem = "the-co";
constexpr std::size_t kMaxStemBytes = 200;  // leaves room for " (NNNN).png" within a 255-byte file name
// The last number tried. With it, a 200-byte stem gives a name of 200 + 7 + 4 = 211 bytes.
constexpr int kMaxCopies = 9999;

using durable_file::os_error;

// Appends the valid, printable code points of `in` to `out`; invalid bytes and control characters
// (C0, DEL, C1) are dropped.
void keep_printable_utf8(std::string_view in, std::string& out) {
  for (std::size_t i = 0; i < in.size();) {
    auto cp = utf8::decode_at(in, i);
    if (!cp) {
      // Skips a single byte, so that good text right after a bad byte is kept.
      ++i;
      continue;
    }
    bool control = cp->value < 0x20 || cp->value == 0x7F || (cp->value >= 0x80 && cp->value <= 0x9F);
    if (!control) out.append(in.substr(i, cp->length));
    i += cp->length;
  }
}

// Removes spaces at both ends and dots at the end; dots in front go only when dots_in_front is
// set. A text of nothing but such characters becomes empty.
void trim(std::string& s, bool dots_in_front) {
  std::size_t start = 0;
  while (start < s.size() && (s[start] == ' ' || (dots_in_front && s[start] == '.'))) ++start;
  std::size_t end = s.size();
  while (end > start && (s[end - 1] == ' ' || s[end - 1] == '.')) --end;
  s = s.substr(start, end - start);
}

bool ends_with_png(const std::string& s) {
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  // The ASCII version does not depend on the locale.
  for (auto& c : tail) c = static_cast<char>(g_ascii_tolower(c));
  return tail == ".png";
}

// Reads four bytes, highest first; the caller makes sure that at + 3 is within b. The casts matter
// where char is signed: a byte above 0x7F would otherwise turn negative and fill the upper bits of
// the result.
std::uint32_t be32(std::string_view b, std::size_t at) {
  return (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
         (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
         (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) | std::uint32_t(static_cast<unsigned char>(b[at + 3]));
}

// The size a base64 text of `length` characters decodes to at least.
std::size_t decoded_size_at_least(std::size_t length) { return length / 4 * 3 - (length % 4 == 0 && length ? 2 : 0); }

}  // namespace

std::string sanitize_file_name(std::string_view file_name) {
  auto slash = file_name.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  std::string name;
  keep_printable_utf8(base, name);
  // Dots in front must stay for now: ".png" has to be seen as an extension with an empty stem,
  // which ends as "the-co.png". Trimmed here, it would become "png.png".
  trim(name, false);
  std::string extension = ".png";
  if (ends_with_png(name)) {
    // Keeps the letter case given. Either way the extension is four bytes long, which save_picture
    // relies on to split the name again.
    extension = name.substr(name.size() - 4);
    name.resize(name.size() - 4);
  }
  trim(name, true);
  if (name.size() > kMaxStemBytes) {
    // name[cut] is the first byte dropped, so cut moves back while that byte continues a
    // character. With 3-byte characters, 200 falls inside the 67th one and cut ends at 198, after
    // 66 whole ones.
    std::size_t cut = kMaxStemBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // a whole code point
    name.resize(cut);
    // The cut may have left a space or a dot at the new end.
    trim(name, true);
  }
  if (name.empty()) name = kDefaultStem;
  return name + extension;
}

std::optional<std::string> decode_base64(std::string_view text) {
  // Keeps text[i + k] within bounds below. An empty text passes and decodes to an empty string.
  if (text.size() % 4 != 0) return std::nullopt;
  // Built once, on the first call. Maps a byte to its 6-bit value, with -1 for bytes outside the
  // alphabet.
  static const std::array<int, 256> table = [] {
    std::array<int, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = i;
    return t;
  }();
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      // Padding counts in the last two places of the last group alone. Elsewhere '=' falls through
      // to the table, where it is -1, so "a===" and "YQ==YQ==" are refused.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad || table[c] < 0) return std::nullopt;  // a character after padding, or outside the alphabet
      v[k] = table[c];
    }
    // Four 6-bit values make 24 bits, and each '=' takes one byte off the output. "YQ==" gives the
    // values 24 and 16 with pad 2, so the single byte 97, "a", comes out.
    std::uint32_t triple = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) | (std::uint32_t(v[2]) << 6) | v[3];
    out.push_back(static_cast<char>((triple >> 16) & 0xFF));
    if (pad < 2) out.push_back(static_cast<char>((triple >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(triple & 0xFF));
  }
  return out;
}

// Looks at the start and the end of the data; the image data between them and the checksum of the
// header are not examined.
std::string check_png(std::string_view bytes) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  // The length is given because the text starts with zero bytes, at which a plain C string would
  // end.
  static constexpr std::string_view kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  if (bytes.size() < kSignature.size() || bytes.substr(0, kSignature.size()) != kSignature)
    return "not a PNG image";
  // signature, IHDR (length 13, type, 13 bytes of data, CRC), the image data, IEND
  if (bytes.size() < 8 + 25 + 12 || be32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR")
    return "not a PNG image (no header)";
  // Width is at offset 16 and height at 20, right after the header's length and type.
  if (be32(bytes, 16) == 0 || be32(bytes, 20) == 0) return "not a PNG image (no pixels)";
  if (bytes.substr(bytes.size() - kEnd.size()) != kEnd) return "incomplete PNG image";
  return "";
}

fs::path downloads_folder() {
  // GLib returns null when the user has no such folder configured.
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return fs::path(dir);
  return fs::path(g_get_home_dir()) / "Downloads";
}

SaveResult save_picture(const fs::path& folder, std::string_view file_name, std::string_view png_base64,
                        std::size_t max_bytes) {
  // A lower bound from the length alone, so an oversized text is refused without being decoded. 8
  // characters count as 8 / 4 * 3 - 2 = 4 bytes, the least they can hold with full padding. The
  // exact size is checked after decoding.
  if (decoded_size_at_least(png_base64.size()) > max_bytes)
    return {{}, "picture too large (at most " + std::to_string(max_bytes) + " bytes)"};
  auto bytes = decode_base64(png_base64);
  if (!bytes) return {{}, "picture data is not base64"};
  if (bytes->size() > max_bytes) return {{}, "picture too large (at most " + std::to_string(max_bytes) + " bytes)"};
  if (std::string why = check_png(*bytes); !why.empty()) return {{}, "picture data is " + why};

  std::error_code ec;
  // Comes after the checks on the data, so a refused picture does not even create the folder.
  fs::create_directories(folder, ec);
  if (ec) return {{}, "cannot create the folder " + folder.string() + ": " + os_error(ec.value())};

  const std::string name = sanitize_file_name(file_name);
  const std::string stem = name.substr(0, name.size() - 4), extension = name.substr(name.size() - 4);
  for (int copy = 1; copy <= kMaxCopies; ++copy) {
    fs::path path = folder / (copy == 1 ? name : stem + " (" + std::to_string(copy) + ")" + extension);
    // O_EXCL: an existing file, link or anything else at that name is left alone.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      // The name is taken, so the next number is tried. Other errors would repeat for each number
      // and end the search.
      if (errno == EEXIST) continue;
      return {{}, "cannot create " + path.string() + ": " + os_error(errno)};
    }
    std::string error = durable_file::write_sync_close(fd, *bytes);
    // This call created the file, so removing it cannot take away an earlier picture.
    if (!error.empty()) {
      ::unlink(path.c_str());
      return {{}, "cannot write " + path.string() + ": " + error};
    }
    durable_file::sync_folder(folder);  // best effort: the file itself is on disk
    return {path, ""};
  }
  return {{}, "too many pictures named " + name + " in " + folder.string()};
}

Reply board_image_save(const json& args, HostContext& ctx) {
  try {
    // A missing argument or one that is not text throws a JSON exception, which the catch below
    // does not handle, so it passes on to the caller.
    const auto& file_name = args.at("fileName").get_ref<const std::string&>();
    const auto& data = args.at("pngBase64").get_ref<const std::string&>();
    // The worker waits for the result, so the arguments outlive the file work.
    SaveResult result =
        ctx.blocking->submit([&] { return save_picture(downloads_folder(), file_name, data); }).get();
    if (!result.ok()) return Reply::fail(result.error);
    return Reply::of(result.path.string());
  } catch (const std::future_error&) {
    // A future throws this when its task was dropped without giving a result.
    return Reply::fail("background task failed");
  }
}

void register_state(ManagedState&) {}

void install_commands(CommandRegistry& registry) { registry.set_body("board_image_save", board_image_save); }

}  // namespace brenquist::pictures
