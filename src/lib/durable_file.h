// Writing files so that they survive a crash or a power cut: the data is flushed to disk before it
// takes a name, and the folder is flushed after.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brenquist::durable_file {

// "<strerror text> (os error N)".
std::string os_error(int err);

// Writes all of `bytes` to `fd`, flushes it to disk and closes it (always). Returns the text of the
// first failure, "" when all went well.
std::string write_sync_close(int fd, std::string_view bytes);

// Flushes the entries of `folder` to disk, so that a file just created or renamed there keeps its name;
// best effort (what it guards has already succeeded).
void sync_folder(const std::filesystem::path& folder);

// Replaces `path`: `bytes` go to a temporary file of a name no other write uses (created exclusively
// beside `path`: "<name>.<unique>.tmp"), which is flushed and renamed over `path`; then the folder is
// flushed. So writers in several processes never share a temporary file, and every rename installs a
// whole value. `path` is never removed first: a failure at any step leaves the old content or the new
// one in place, and removes the temporary file. Returns the text of the failure, "" when all went well.
std::string replace_file(const std::filesystem::path& path, std::string_view bytes);

// True when `name` is a temporary file name that replace_file gives for a file whose name ends with
// `suffix` ("<name>.<pid>.<n>.<8 hex digits>.tmp"), or the fixed "<name>.tmp" that older builds used.
bool is_temporary_name(std::string_view name, std::string_view suffix);

// Removes the temporary files in `folder` (not below it) of files whose names end with `suffix`: a write
// killed between creating its temporary file and renaming it leaves one behind for good. Only for a
// folder that no other process writes at the time. Gives how many were removed.
std::size_t remove_stale_temporaries(const std::filesystem::path& folder, std::string_view suffix);

}  // namespace brenquist::durable_file
