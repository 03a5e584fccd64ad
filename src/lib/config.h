// The built-in application configuration: identity, the one window, the capability set and URL scopes.
// Nothing here is read at run time or changeable by the user.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brenquist::config {

inline constexpr std::string_view kProductName = "Brenquist";
inline constexpr std::string_view kVersion = "1.2.9";
inline constexpr std::string_view kIdentifier = "app.brenquist.desktop";
inline constexpr std::string_view kPackageName = "tolvaren";
inline constexpr std::string_view kPackageAuthors = "Brenquist contributors";
inline constexpr std::string_view kPackageDescription = "Brenquist desktop";

struct WindowConfig {
  std::string_view label = "main";
  std::string_view title = "Brenquist";
  std::string_view start_page = "/";  // served as the built-in "/index.html"
  int width = 1100, height = 800;
  int min_width = 800, min_height = 600;
  bool resizable = true;
};
inline constexpr WindowConfig kMainWindow{};

// The built-in origin: pages come only from this scheme and host.
inline constexpr std::string_view kScheme = "brenquist";
inline constexpr std::string_view kHost = "app";
inline constexpr std::string_view kOrigin = "brenquist://app";
std::string builtin_url(std::string_view path);  // "brenquist://app" + path
// True for a URL on the built-in origin ("brenquist://app/..."); false for anything else.
bool is_builtin_url(std::string_view url);
// The path of a built-in URL without query and fragment ("/" when empty); "" when not built in.
std::string builtin_path(std::string_view url);

// The capability set: exactly these plugin commands ("plugin:<plugin>|<command>") are allowed, for the
// window labelled "main" on the built-in origin. The host's own commands need no entry.
const std::set<std::string, std::less<>>& allowed_plugin_commands();

enum class CallerCheck { Allowed, NotAllowed, WrongWindow, WrongOrigin };
CallerCheck check_plugin_call(std::string_view window_label, std::string_view page_url, std::string_view command);
std::string refusal_text(CallerCheck verdict, std::string_view command);

// URL scopes: a glob pattern list ('*' matches any run of characters) checked against a URL whose scheme
// and host were lower-cased. A URL with spaces or control characters is never in scope.
bool glob_match(std::string_view pattern, std::string_view text);
bool opener_scope_allows(std::string_view url);
// The HTTP fetch scope: https URLs whose host is one of the deployment's hosts or a subdomain of one of
// its suffixes (each suffix starts with a dot).
bool http_scope_allows(std::string_view url);
bool host_in_scope(std::string_view host, const std::vector<std::string_view>& hosts,
                   const std::vector<std::string_view>& suffixes);
const std::vector<std::string>& opener_scope();

// Normalises a URL for scope checks: scheme and host lower-cased; "" for text that is not a URL.
std::string normalise_url(std::string_view url);

}  // namespace brenquist::config
