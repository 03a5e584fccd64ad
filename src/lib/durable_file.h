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

}  // namespace brenquist::durable_file
