/*
 * Keeps a process-wide set of resolved paths under one mutex: remember adds to it and was_picked
 * looks up in it, both through real_path, so two spellings of one file match.
 */
#include "lib/picked_files.h"

#include <mutex>
#include <set>

namespace brenquist::picked_files {

namespace {

std::mutex g_mutex;
std::set<std::filesystem::path> g_picked;  // guarded by g_mutex

std::filesystem::path real_path(const std::filesystem::path& path) {
  std::error_code ec;
  auto real = std::filesystem::canonical(path, ec);
  // A path that cannot be resolved falls back to its lexical form.
  return ec ? path.lexically_normal() : real;
}

}  // namespace

void remember(const std::filesystem::path& path) {
  if (path.empty()) return;
  auto real = real_path(path);
  std::lock_guard lock(g_mutex);
  g_picked.insert(std::move(real));
}

bool was_picked(const std::filesystem::path& path) {
  if (path.empty()) return false;
  auto real = real_path(path);
  std::lock_guard lock(g_mutex);
  return g_picked.count(real) != 0;
}

}  // namespace brenquist::picked_files
