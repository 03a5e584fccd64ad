/*
 * Decides what the built-in pages may reach: which plugin commands they may call, which URLs may
 * be opened and which hosts may be fetched from. Plugin calls are checked by window, page address
 * and an exact command name. Outgoing URLs are first brought to a normal form, where an empty
 * string means refusal, and only that form is compared. Opening matches it against wildcard
 * patterns, while fetching cuts out the host and compares it with the lists fixed at build time.
 */
#include "lib/config.h"

#include <algorithm>
#include <cctype>

#if __has_include(<brenquist/deploy_profile.h>)
#include <brenquist/deploy_profile.h>
// Defined only when the profile header is found at compile time; http_scope_allows picks its host
// lists by it.
#define BRENQUIST_HAVE_DEPLOY_PROFILE 1
#endif

namespace brenquist::config {

// Plain joining: the path must bring its own leading slash.
std::string builtin_url(std::string_view path) { return std::string(kOrigin) + std::string(path); }

bool is_builtin_url(std::string_view url) {
  // The slash is part of the prefix so that a longer host name that merely begins with the origin
  // does not pass. The bare origin is accepted separately.
  const std::string prefix = std::string(kOrigin) + "/";
  return url.substr(0, prefix.size()) == prefix || url == kOrigin;
}

std::string builtin_path(std::string_view url) {
  if (!is_builtin_url(url)) return "";
  std::string_view rest = url.substr(kOrigin.size());
  // Cuts the query and fragment but leaves escapes alone: "/a%20b?x#y" after the origin gives
  // "/a%20b". What is left is either empty or starts with a slash, as is_builtin_url has made
  // sure.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.empty()) return "/";
  return std::string(rest);
}

// Flattens the grants into full names such as "plugin:event|listen" on first use. A command
// missing from these lists is refused, so a new one has to be added here.
const std::set<std::string, std::less<>>& allowed_plugin_commands() {
  static const std::set<std::string, std::less<>> allowed = [] {
    const std::vector<std::pair<std::string, std::vector<std::string>>> grants = {
        {"app",
         {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener", "remove_listener",
          "supports_multiple_windows"}},
        {"event", {"listen", "unlisten", "emit", "emit_to"}},
        {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
        {"menu",
         {"new",          "append",     "prepend",         "insert",         "remove",
          "remove_at",    "items",      "get",             "popup",          "create_default",
          "set_as_app_menu", "set_as_window_menu", "text", "set_text",       "is_enabled",
          "set_enabled",  "set_accelerator", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp",
          "is_checked",   "set_checked", "set_icon"}},
        {"path",
         {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
        {"resources", {"close"}},
        {"tray",
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_title", "set_tooltip", "set_visible", "set_temp_dir_path", "set_show_menu_on_left_click"}},
        {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
        {"window",
         {"get_all_windows", "scale_factor",   "inner_position", "outer_position",   "inner_size",
          "outer_size",      "is_fullscreen",  "is_minimized",   "is_maximized",     "is_focused",
          "is_decorated",    "is_resizable",   "is_maximizable", "is_minimizable",   "is_closable",
          "is_visible",      "is_enabled",     "title",          "current_monitor",  "primary_monitor",
          "monitor_from_point", "available_monitors", "cursor_position", "theme",   "is_always_on_top",
          "activity_name",   "scene_identifier", "internal_toggle_maximize"}},
        {"http", {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"}},
        {"dialog", {"open"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"shell", {"open", "execute"}},
    };
    std::set<std::string, std::less<>> out;
    for (const auto& [plugin, commands] : grants)
      for (const auto& c : commands) out.insert("plugin:" + plugin + "|" + c);
    return out;
  }();
  return allowed;
}

// The first failed test decides the verdict, so a wrong window is reported even when the page or
// the command is wrong too.
CallerCheck check_plugin_call(std::string_view window_label, std::string_view page_url, std::string_view command) {
  if (window_label != kMainWindow.label) return CallerCheck::WrongWindow;
  if (!is_builtin_url(page_url)) return CallerCheck::WrongOrigin;
  if (!allowed_plugin_commands().count(command)) return CallerCheck::NotAllowed;
  return CallerCheck::Allowed;
}

std::string refusal_text(CallerCheck verdict, std::string_view command) {
  switch (verdict) {
    case CallerCheck::Allowed:
      return "";
    case CallerCheck::NotAllowed:
      return std::string(command) + " not allowed: the capability set does not grant it";
    case CallerCheck::WrongWindow:
      return std::string(command) + " not allowed: only the main window may call plugin commands";
    case CallerCheck::WrongOrigin:
      return std::string(command) + " not allowed: only built-in pages may call plugin commands";
  }
  // Reached only by a value outside the listed verdicts; the text still reads as a refusal.
  return "not allowed";
}

// The star is the only special character and matches any run, including an empty one and slashes.
// The whole text must match, and case counts.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative wildcard match with backtracking to the last '*'.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the star and lets it match nothing at first; mark is where the text after it
      // begins.
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and the rest of the pattern is tried
      // again. For "a*c" against "abcc" the star takes "b", then "bc", and the final "c" matches.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end match the empty rest; any other leftover means the text was too short.
  return p == pattern.size();
}

std::string normalise_url(std::string_view url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return "";
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "";
  std::string scheme(url.substr(0, colon));
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return "";
  for (char& c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::string rest(url.substr(colon + 1));
  if (rest.rfind("//", 0) == 0) {
    // The search starts after the two slashes, which would otherwise end the authority at once.
    auto end = rest.find_first_of("/?#", 2);
    std::string authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    // Some URL parsers read a backslash as a slash and would see a different host, so such an
    // authority is refused.
    if (authority.empty() || authority.find('\\') != std::string::npos) return "";
    // The host starts after the last @, so "user@" and "user@:80" are refused for having no host.
    std::string host = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
    if (host.empty() || host[0] == ':') return "";
    for (char& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    rest = "//" + authority + (end == std::string::npos ? "" : rest.substr(end));
  } else if (scheme == "http" || scheme == "https") {
    return "";  // web URLs need an authority
  }
  return scheme + ":" + rest;
}

// The schemes are in lower case to match what normalise_url returns.
const std::vector<std::string>& opener_scope() {
  static const std::vector<std::string> scope = {"mailto:*", "tel:*", "http://*", "https://*"};
  return scope;
}

// Compares byte by byte, so the caller must pass a lower-case host without its port, and list
// entries need lower case too. With the suffix ".example.com", both "a.example.com" and
// "a.b.example.com" pass.
bool host_in_scope(std::string_view host, const std::vector<std::string_view>& hosts,
                   const std::vector<std::string_view>& suffixes) {
  if (host.empty()) return false;
  for (std::string_view h : hosts)
    if (host == h) return true;
  // A suffix holds its leading dot, so it takes subdomains only, never the bare domain.
  for (std::string_view suffix : suffixes)
    if (host.size() > suffix.size() && host.substr(host.size() - suffix.size()) == suffix) return true;
  return false;
}

namespace {
// A URL that cannot be normalised matches nothing, not even a pattern that would accept any text.
bool any_match(const std::vector<std::string>& scope, std::string_view url) {
  std::string normal = normalise_url(url);
  if (normal.empty()) return false;
  return std::any_of(scope.begin(), scope.end(), [&](const std::string& p) { return glob_match(p, normal); });
}
}  // namespace

bool opener_scope_allows(std::string_view url) { return any_match(opener_scope(), url); }

bool http_scope_allows(std::string_view url) {
  // Only the host decides, matched as a whole: any path and port of an allowed https host.
  std::string normal = normalise_url(url);
  // Normalising has already lowered the scheme, so one comparison is enough; the empty string of a
  // refused URL fails here as well.
  if (normal.rfind("https://", 0) != 0) return false;
  auto end = normal.find_first_of("/?#", 8);
  std::string authority = normal.substr(8, end == std::string::npos ? std::string::npos : end - 8);
  // User information is refused outright here, although normalise_url lets it through.
  if (authority.find('@') != std::string::npos) return false;
  std::string host = authority;
  // Drops the port: "localhost:8443" becomes "localhost". A bracket after the last colon means
  // that colon belongs to an IPv6 address, so "[::1]" stays whole while "[::1]:8443" loses its
  // port.
  if (auto colon = authority.rfind(':'); colon != std::string::npos && authority.find(']', colon) == std::string::npos)
    host = authority.substr(0, colon);
#ifdef BRENQUIST_HAVE_DEPLOY_PROFILE
  static const std::vector<std::string_view> hosts(brenquist::deploy::kAllowedHosts.begin(),
                                                   brenquist::deploy::kAllowedHosts.end());
  static const std::vector<std::string_view> suffixes(brenquist::deploy::kAllowedHostSuffixes.begin(),
                                                      brenquist::deploy::kAllowedHostSuffixes.end());
#else
  // Without a deploy profile, only localhost can be fetched from, and still only over https.
  static const std::vector<std::string_view> hosts = {"localhost"};
  static const std::vector<std::string_view> suffixes;
#endif
  return host_in_scope(host, hosts, suffixes);
}

}  // namespace brenquist::config
