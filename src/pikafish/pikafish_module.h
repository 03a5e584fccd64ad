// The engine bridge: one engine process for the whole application, command lines in, output lines out as
// events, and the engine's network file (found among the resources, in the application data folder, or
// downloaded there).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/host_api.h"

namespace brenquist::pikafish {

class ChildProcess;

// Registers the engine slot (empty).
void register_state(ManagedState& state);
// Sets the bodies of pikafish_ensure_nnue, pikafish_start, pikafish_send, pikafish_set_network_path and
// pikafish_stop.
void install_commands(CommandRegistry& registry);

inline constexpr const char* kNnueFileName = "pikafish.nnue";
inline constexpr const char* kEngineFileName = "pikafish";

// Network-file locations.
// The first resource copy (the resource folder, its "resources" folder, its "_up_/resources" folder) whose
// length equals `expected_size`, or, without a size, that is a regular file.
std::optional<std::filesystem::path> bundled_nnue(const HostPaths& paths, std::optional<std::uint64_t> expected_size);

struct AppNnuePaths {
  std::filesystem::path dir, final_path, partial_path;
  std::string error;  // set when the data folder is unknown
  bool ok() const { return error.empty(); }
};
// <data>/pikafish, its pikafish.nnue and pikafish.nnue.partial. Creates nothing.
AppNnuePaths app_nnue_paths(const HostPaths& paths);

// The length from the file's metadata, none when it cannot be read.
std::optional<std::uint64_t> file_len(const std::filesystem::path& path);

// The file the engine is pointed at when it starts: a resource copy of any size, else the downloaded one.
std::optional<std::filesystem::path> resolve_nnue_path(const HostPaths& paths);

// The value of the engine's EvalFile option: the bare file name when the file lies in `cwd` (the engine's
// working folder), else the whole path with forward slashes.
std::string eval_file_value(const std::string& path, const std::optional<std::filesystem::path>& cwd);

// True when `text` can go to the engine as one line: no CR or NUL, and no LF except one at the very end
// when `allow_final_lf`.
bool safe_engine_text(std::string_view text, bool allow_final_lf);

// The command bodies.
Reply pikafish_start(const json& args, HostContext& ctx);
Reply pikafish_send(const json& args, HostContext& ctx);
Reply pikafish_set_network_path(const json& args, HostContext& ctx);
Reply pikafish_stop(const json& args, HostContext& ctx);
Reply pikafish_ensure_nnue(const json& args, HostContext& ctx);

// Texts the interface sees.
inline constexpr const char* kPoisoned = "poisoned lock: another task failed inside";
inline constexpr const char* kAlreadyRunning = "Pikafish already running";
inline constexpr const char* kNotRunning = "Pikafish not running";
inline constexpr const char* kNnueMissing = "NNUE not found — download from R2 first (pikafish_ensure_nnue)";
inline constexpr const char* kBadLine = "engine line refused: it contains CR, LF or NUL";
inline constexpr const char* kBadPath = "network path refused: it contains CR, LF or NUL";

// Bytes between two progress events of a download.
inline constexpr std::uint64_t kProgressStep = 262144;
// Overall time-out of the network-file download, in seconds.
inline constexpr long kNnueTimeoutSeconds = 180;
// How long a stopped engine may take to act on "quit" before it is killed.
inline constexpr int kQuitGraceMs = 200;

}  // namespace brenquist::pikafish
