// Board pictures: saving a PNG the interface made into the user's Downloads folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/host_api.h"

namespace brenquist::pictures {

// The largest picture accepted, decoded.
inline constexpr std::size_t kMaxPictureBytes = 32u * 1024u * 1024u;

// Nothing to register.
void register_state(ManagedState& state);
// Sets the body of board_image_save (async; the file work runs on the blocking pool).
void install_commands(CommandRegistry& registry);

// The name a picture is saved under: only the base name of `file_name` (after the last '/' or '\'),
// without control characters, invalid UTF-8, leading dots or spaces and trailing dots or spaces, at most
// 200 bytes before the extension, never empty ("the-co"), ending in ".png" (kept in any letter case,
// else added).
std::string sanitize_file_name(std::string_view file_name);

// Strict standard base64 (padding required, no whitespace); nullopt when the text is not base64.
std::optional<std::string> decode_base64(std::string_view text);

// "" when `bytes` looks like a whole PNG file (signature, IHDR first, IEND last), else the reason.
std::string check_png(std::string_view bytes);

// The folder pictures go to: the user's Downloads folder, else ~/Downloads.
std::filesystem::path downloads_folder();

struct SaveResult {
  std::filesystem::path path;  // the file written, when error is empty
  std::string error;
  bool ok() const { return error.empty(); }
};

// Checks and decodes the picture, creates `folder` if missing and writes the picture to a new file in
// it: "name.png", else "name (2).png", "name (3).png" …; an existing file is never replaced. The file
// is flushed before this returns; on failure nothing is left behind.
SaveResult save_picture(const std::filesystem::path& folder, std::string_view file_name, std::string_view png_base64,
                        std::size_t max_bytes = kMaxPictureBytes);

// The command body: arguments fileName and pngBase64; replies with the full path written.
Reply board_image_save(const json& args, HostContext& ctx);

}  // namespace brenquist::pictures
