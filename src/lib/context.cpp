/*
 * Gathers what the host needs at start-up: it loads the embedded assets, writes a fresh random
 * token into the bridge script, and works out the host's folders from the environment. The token
 * is drawn before the script is built, so the context and its script carry the same one. Problems
 * that leave no usable context or data folder are thrown, while a missing or odd theme file just
 * gives "system".
 */
#include "lib/context.h"

#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "lib/config.h"

namespace brenquist {

namespace fs = std::filesystem;

std::string random_token() {
  unsigned char bytes[24];
  std::size_t got = 0;
  // getrandom may give fewer bytes than asked for or be interrupted by a signal, so the loop goes
  // on until all 24 are filled.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no randomness for the bridge token");
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Each byte gives two digits, high half first: 0xAF becomes "af". The token is therefore 48
  // characters long.
  for (unsigned char b : bytes) {
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

std::string bridge_script_with_token(std::string script, const std::string& token) {
  const std::string placeholder = "__BRENQUIST_TOKEN__";
  auto at = script.find(placeholder);
  if (at == std::string::npos) throw std::runtime_error("bridge script without a token placeholder");
  // Only the first placeholder is filled in.
  script.replace(at, placeholder.size(), token);
  return script;
}

GeneratedContext build_generated_context(const unsigned char* assets_blob, std::size_t assets_size,
                                         const unsigned char* icon_png, std::size_t icon_size,
                                         const char* bridge_script) {
  GeneratedContext ctx;
  ctx.assets = AssetTable::from_blob(assets_blob, assets_size);
  if (!ctx.assets.find("/index.html")) throw std::runtime_error("the built-in assets hold no /index.html");
  ctx.icon_png.assign(reinterpret_cast<const char*>(icon_png), icon_size);
  ctx.bridge_token = random_token();
  ctx.bridge_script = bridge_script_with_token(bridge_script, ctx.bridge_token);
  return ctx;
}

fs::path app_data_dir_from_env() {
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, since the folder would then depend on where the host was
  // started.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty()) {
      // The user database is asked only when HOME is unset or empty. A relative HOME is not
      // replaced by it and ends in the throw below.
      if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) h = pw->pw_dir;
    }
    if (h.empty() || !fs::path(h).is_absolute()) throw std::runtime_error("no home folder for the application data");
    base = fs::path(h) / ".local" / "share";
  }
  return base / std::string(config::kIdentifier);
}

std::string stored_theme_preference(const fs::path& app_data_dir) {
  std::ifstream in(app_data_dir / "kv" / "theme-preference.json", std::ios::binary);
  if (!in) return "system";
  // At most 4096 bytes are read. A document cut short there does not parse and counts as no
  // choice.
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // The envelope {"state": {"preference": ...}, "version": N}; anything else counts as no choice.
  const json doc = json::parse(text, nullptr, false);
  // With exceptions turned off, a parse error gives a discarded value, which is not an object and
  // so ends here.
  if (!doc.is_object() || !doc.contains("state") || !doc["state"].is_object()) return "system";
  const auto it = doc["state"].find("preference");
  if (it == doc["state"].end() || !it->is_string()) return "system";
  const std::string value = it->get<std::string>();
  return value == "light" || value == "dark" ? value : "system";
}

HostPaths resolve_host_paths() {
  HostPaths paths;
  paths.app_data_dir = app_data_dir_from_env();
  std::error_code ec;
  fs::create_directories(paths.app_data_dir, ec);
  if (ec) throw std::runtime_error("cannot create " + paths.app_data_dir.string() + ": " + ec.message());
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  paths.exe_dir = ec ? fs::current_path() : exe.parent_path();
  paths.resource_dir = paths.exe_dir;
  // An installed application (<prefix>/bin/brenquist) keeps its engine and resources in
  // <prefix>/libexec/brenquist; a build folder keeps them beside the executable.
  if (const fs::path libexec = paths.exe_dir.parent_path() / "libexec" / "brenquist";
      paths.exe_dir.filename() == "bin" && fs::is_directory(libexec, ec)) {
    // For /usr/bin/brenquist, exe_dir is /usr/bin and libexec is /usr/libexec/brenquist. Without
    // that folder companion_dir stays empty, and companions() falls back to exe_dir.
    paths.companion_dir = libexec;
    paths.resource_dir = libexec;
  }
  paths.temp_dir = fs::temp_directory_path(ec);
  if (ec) paths.temp_dir = "/tmp";
  return paths;
}

}  // namespace brenquist
