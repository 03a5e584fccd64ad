// The generated context: everything built into the executable that the shell needs to start (assets,
// icon, the page's bridge script), plus the host's runtime pieces and folders.
#pragma once

#include <string>

#include "lib/assets.h"
#include "lib/host_api.h"

extern "C" {
// Embedded at build time (see src/CMakeLists.txt and ui/CMakeLists.txt).
extern const unsigned char brenquist_assets_blob[];
extern const unsigned long brenquist_assets_blob_size;
extern const unsigned char brenquist_icon_png[];
extern const unsigned long brenquist_icon_png_size;
extern const char brenquist_bridge_js[];
extern const char brenquist_builtin_roots_pem[];
}

namespace brenquist {

struct GeneratedContext {
  AssetTable assets;
  std::string icon_png;       // 32x32 RGBA, the default window icon
  std::string bridge_script;  // injected at document start into the main frame
  std::string bridge_token;   // per-run secret the bridge script sends with every call
};

// Builds the context from the embedded data; throws std::runtime_error when it is unusable.
GeneratedContext build_generated_context(const unsigned char* assets_blob, std::size_t assets_size,
                                         const unsigned char* icon_png, std::size_t icon_size,
                                         const char* bridge_script);
// Builds the bridge script around a token (the script text holds the placeholder "__BRENQUIST_TOKEN__").
std::string bridge_script_with_token(std::string script, const std::string& token);
std::string random_token();

// The per-user folders. Creates the application data folder; throws std::runtime_error when there is no
// usable home or data folder.
HostPaths resolve_host_paths();
// $XDG_DATA_HOME (when absolute) or $HOME/.local/share, joined with the identifier.
std::filesystem::path app_data_dir_from_env();

// The theme the user chose, as the interface stored it ("light", "dark"; "system" when none is stored or
// the stored value is unreadable), so that the window's first paint already has the right colours.
std::string stored_theme_preference(const std::filesystem::path& app_data_dir);

}  // namespace brenquist
