// Record folders for imports into user books. The host lists and reads the files of a folder the user
// chose in the folder dialog itself, so that every name reaches the interface as the bytes it has on
// disk (names that are not UTF-8, names starting with "."), and every file left out has its reason.
// Links are never followed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/host_api.h"

namespace brenquist::folders {

// At most this many entries (files and folders) are looked at in one listing, at most this deep.
inline constexpr std::size_t kMaxEntries = 20'000;
inline constexpr int kMaxDepth = 32;
// The largest file read.
inline constexpr std::uint64_t kMaxFileBytes = 32ull << 20;

// Why an entry of the folder is not listed as a file.
inline constexpr const char* kSkippedLink = "link";              // a symbolic link (not followed)
inline constexpr const char* kSkippedSpecial = "not_a_file";     // a device, a pipe, a socket
inline constexpr const char* kSkippedUnreadable = "unreadable";  // a folder or file we may not read
inline constexpr const char* kSkippedTooDeep = "too_deep";       // a folder below kMaxDepth levels
inline constexpr const char* kSkippedTooMany = "too_many";       // the listing stopped at kMaxEntries

// Lists `folder`: {"name": its own name's bytes, "files": [{"path", "size"}], "skipped": [{"path",
// "reason"}]}, where each path is the bytes of the path below the folder with "/" between names (no
// name holds that byte), in the order the folders give them. Error text when the folder cannot be read.
json list_folder(const std::filesystem::path& folder, std::string& error);

// The bytes of the file at `relative` (bytes, "/" between names) below `folder`, reached without
// following a link. Error text for a path with an empty, "." or ".." name, a link, something that is
// not a regular file, or a file above kMaxFileBytes.
bool read_folder_file(const std::filesystem::path& folder, const std::string& relative, std::vector<std::uint8_t>& out,
                      std::string& error);

// Nothing to register (the files are handed over through the blob store of the downloads module).
void register_state(ManagedState& state);
// Sets the bodies of folder_list_files {folder} and folder_read_file {folder, path} (both async): only a
// folder the user chose in the folder dialog during this run is listed or read.
void install_commands(CommandRegistry& registry);

Reply folder_list_files(const json& args, HostContext& ctx);
Reply folder_read_file(const json& args, HostContext& ctx);  // {id, total} of the blob store

}  // namespace brenquist::folders
