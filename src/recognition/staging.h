// Image staging for board recognition: a private per-user folder under the system temporary folder,
// holding the picked or pasted source, the confirmed crop and the pasted clipboard image.
//
// The folder is created 0700 and must be owned by this user (a folder that someone else owns, or a link,
// is refused); its files are written 0600 through a temporary name and renamed into place. Reads (for the
// interface and for recognition) are served only from this folder. Only a file the user chose in the
// open dialog during this run is staged, and the staged files are removed when the application ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "lib/host_api.h"
#include "recognition/outcome.h"

namespace brenquist::recognition {

// The staging folder for the given system temporary folder: "xiangqi-recognition-<uid>" inside it,
// created (private) when needed.
Outcome<std::filesystem::path> recognition_temp_dir(const std::filesystem::path& system_temp);

// Creates `dir` as a private folder (0700) or checks that the existing one is a real folder owned by this
// user, tightening its mode when needed.
Status ensure_private_dir(const std::filesystem::path& dir);

// Writes bytes to dir/name through a temporary file (0600), then renames it into place.
Status write_private_file(const std::filesystem::path& dir, const std::string& name, std::span<const uint8_t> bytes);

// The staged copy's extension for a source path: jpg, jpeg, png or webp, anything else png.
std::string staged_extension(const std::filesystem::path& source);

// True when `path` names a file directly inside the staging folder `dir` (no link, no other folder).
bool is_staged_path(const std::filesystem::path& dir, const std::filesystem::path& path);

// Removes the staged files and the staging folder (when the application ends: nothing staged is needed
// by a later run).
void remove_staged_files(const std::filesystem::path& system_temp);

// The command bodies.
Outcome<std::string> stage_image(const HostContext& ctx, const std::string& source_path);
Outcome<json> read_staged_image(const HostContext& ctx, const std::string& path);  // {id, total}
Outcome<std::string> save_cropped_image(const HostContext& ctx, const std::vector<uint8_t>& bytes);
// Reads a staged image for recognition (only from the staging folder).
Outcome<std::vector<uint8_t>> read_image_for_recognition(const HostContext& ctx, const std::string& path);

}  // namespace brenquist::recognition
