// The files the user chose in the host's open-file dialog during this run. A page may hand the host a
// path to read only when the user picked that file (a page script alone cannot name one).
#pragma once

#include <filesystem>

namespace brenquist::picked_files {

// Remembers a path the dialog returned (by its real path, links resolved).
void remember(const std::filesystem::path& path);

// True when `path` leads to a file the dialog returned in this run.
bool was_picked(const std::filesystem::path& path);

}  // namespace brenquist::picked_files
