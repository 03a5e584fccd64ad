// The key-value store: one text file per key in the "kv" folder of the application data folder.
#pragma once

#include <filesystem>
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

// The command bodies (they block on the blocking pool; run them on a worker).
Reply kv_get(const json& args, HostContext& ctx);
Reply kv_set(const json& args, HostContext& ctx);
Reply kv_remove(const json& args, HostContext& ctx);

}  // namespace brenquist::kv
