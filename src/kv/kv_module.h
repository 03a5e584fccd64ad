// The key-value store: one text file per key in the "kv" folder of the application data folder.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "lib/host_api.h"

namespace brenquist::kv {

// Nothing to register: the per-key write locks live in the module.
void register_state(ManagedState& state);
// Sets the bodies of kv_get, kv_set and kv_remove (all async).
void install_commands(CommandRegistry& registry);

struct KvPath {
  std::filesystem::path path;  // the key file, when error is empty
  std::string error;
  bool ok() const { return error.empty(); }
};

// A key: non-empty, only A-Z a-z 0-9 '-' '.' '_', and no "..".
bool valid_key(std::string_view key);
// The key file's path; creates the store folder. Errors: "invalid kv key", or the I/O error's text.
KvPath kv_path(const HostPaths& paths, std::string_view key);

// Removes the temporary files that writes killed mid-way left in the store folder. Run at start, while
// this process holds the data folder's lock (no other writer can be half-way through a write).
void remove_stale_temporary_files(const HostPaths& paths);

// The keys of the interface's persisted stores, which it reads back at every start
// (ui/shell/persistence/registry.ts lists the same keys).
inline constexpr std::array<std::string_view, 19> kStartKeys = {
    "theme-preference", "locale-preference",  "catalog-last-visit", "play-preferences",    "training-progress",
    "study-progress",   "bookmarks",          "play-history",       "saved-positions",     "user-books",
    "access-config",    "review-prompt",      "voded-last-visit",   "onboarding",          "solve-preferences",
    "feedback-preference", "comment-overlay", "board-skin-preference", "engine-settings",
};
// A key file above this size is left to the page's own read-back.
inline constexpr std::size_t kStartValueLimit = 1 << 20;

// A page script, run at document start, that hands the page the stored texts of `keys` as
// window.__BRENQUIST_STORED__ = {"key": "text" or null (no such key)}. A key whose file cannot be read, is
// not UTF-8 or is larger than `limit` bytes is left out: the page reads it back through kv_get, which
// reports the error. The texts are JSON strings in plain ASCII with "<", U+2028 and U+2029 escaped.
std::string start_values_script(const HostPaths& paths, std::span<const std::string_view> keys,
                                std::size_t limit = kStartValueLimit);

// The command bodies (they block on the blocking pool; run them on a worker).
Reply kv_get(const json& args, HostContext& ctx);
Reply kv_set(const json& args, HostContext& ctx);
Reply kv_remove(const json& args, HostContext& ctx);

}  // namespace brenquist::kv
