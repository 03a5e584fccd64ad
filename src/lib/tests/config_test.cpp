/*
 * Pins down the rules that decide what the interface's pages may do: which plugin commands they
 * may call, which URLs may be opened or fetched, and which URLs count as built in. The cases are
 * tables or single calls to free functions that return a verdict, so the tests share no state and
 * can run in any order. Most refused inputs sit close to an accepted one, such as a changed letter
 * case, a trailing space or a longer host name. Loosening a match therefore tends to break a row
 * here.
 */
#include <gtest/gtest.h>

#include <map>

#include "lib/config.h"

namespace brenquist::config {
namespace {

// Groups the granted commands by plugin, so a grant added or dropped shows up under the plugin it
// belongs to. Any deliberate change to the set has to be made in this table and in the total
// below.
TEST(CapabilitySet, GrantsExactlyTheListedPluginCommands) {
  const std::map<std::string, int> per_plugin = {
      {"app", 8},  {"event", 4}, {"image", 5}, {"menu", 22},  {"path", 8},   {"resources", 1}, {"tray", 12},
      {"webview", 4}, {"window", 28}, {"http", 5}, {"dialog", 1}, {"opener", 2}, {"shell", 2},
  };
  std::map<std::string, int> counted;
  for (const auto& c : allowed_plugin_commands()) {
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    ASSERT_EQ(c.rfind("plugin:", 0), 0u) << c;
    auto bar = c.find('|');
    ASSERT_NE(bar, std::string::npos) << c;
    // "plugin:" is 7 characters long. In "plugin:app|version" the bar is at 10, so substr(7, 3)
    // gives "app".
    counted[c.substr(7, bar - 7)]++;
  }
  // Whole maps are compared, so a plugin that is missing from either side fails as well as a wrong
  // count.
  EXPECT_EQ(counted, per_plugin);
  EXPECT_EQ(allowed_plugin_commands().size(), 102u);
}

// One call and its expected verdict. The strings are literals, so the plain pointers stay valid
// for the whole test.
struct CallCase {
  const char* window;
  const char* page;
  const char* command;
  CallerCheck verdict;
};

// Each refused row has exactly one wrong part: the window, the page's origin or the command. The
// expected verdict is thus unambiguous, and the order in which the three are checked is not fixed
// by this table. Command names must match to the letter, so "Version" and "version " are both
// refused.
TEST(CapabilitySet, ChecksWindowOriginAndCommand) {
  const std::vector<CallCase> cases = {
      {"main", "brenquist://app/index.html", "plugin:app|version", CallerCheck::Allowed},
      {"main", "brenquist://app/library", "plugin:event|listen", CallerCheck::Allowed},
      {"main", "brenquist://app/", "plugin:opener|open_url", CallerCheck::Allowed},
      {"main", "brenquist://app/", "plugin:dialog|open", CallerCheck::Allowed},
      {"main", "brenquist://app/", "plugin:tray|new", CallerCheck::Allowed},
      {"main", "brenquist://app/", "plugin:window|set_title", CallerCheck::NotAllowed},
      {"main", "brenquist://app/", "plugin:window|set_size", CallerCheck::NotAllowed},
      {"main", "brenquist://app/", "plugin:window|set_position", CallerCheck::NotAllowed},
      {"main", "brenquist://app/", "plugin:dialog|save", CallerCheck::NotAllowed},
      {"main", "brenquist://app/", "plugin:fs|read_file", CallerCheck::NotAllowed},
      {"main", "brenquist://app/", "plugin:app|Version", CallerCheck::NotAllowed},
      {"main", "brenquist://app/", "plugin:app|version ", CallerCheck::NotAllowed},
      {"other", "brenquist://app/", "plugin:app|version", CallerCheck::WrongWindow},
      {"main", "https://example.com/", "plugin:app|version", CallerCheck::WrongOrigin},
      {"main", "brenquist://other/", "plugin:app|version", CallerCheck::WrongOrigin},
      {"main", "brenquist://app.evil/", "plugin:app|version", CallerCheck::WrongOrigin},
      {"main", "file:///index.html", "plugin:app|version", CallerCheck::WrongOrigin},
      {"main", "", "plugin:app|version", CallerCheck::WrongOrigin},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_plugin_call(c.window, c.page, c.command), c.verdict) << c.window << ' ' << c.page << ' ' << c.command;
}

// The scheme is compared without regard to case, but web links also need "//" and something after
// it. A space or a line break anywhere in the URL refuses it.
TEST(Scopes, OpenerTakesWebMailAndPhoneLinksOnly) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"https://brenquist.app/privacy", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/x", true},
      {"mailto:support@brenquist.app", true},
      {"tel:+84123456", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"brenquist://app/index.html", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https:example.com", false},
      {"https://exa mple.com", false},
      {"https://example.com/\n", false},
      {"data:text/html,hi", false},
      {"", false},
      {"smb://host/share", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(opener_scope_allows(url), allowed) << url;
}

// Only the host part counts, and the scheme must be https. A port after the host is accepted,
// while a user name before it is not. The last two URLs contain "localhost/" after the real host
// has ended, at a "/" and at a "?", so finding the name somewhere in the text must not be enough.
TEST(Scopes, HttpTakesHttpsToTheConfiguredHostsOnly) {
  EXPECT_TRUE(http_scope_allows("https://localhost/data/x"));
  EXPECT_TRUE(http_scope_allows("https://localhost:8443/data/x"));
  EXPECT_FALSE(http_scope_allows("http://localhost/data/x"));
  EXPECT_FALSE(http_scope_allows("https://localhost.evil.com/x"));
  EXPECT_FALSE(http_scope_allows("https://user@localhost/x"));
  EXPECT_FALSE(http_scope_allows("https://example.com/"));
  EXPECT_FALSE(http_scope_allows("https://example.com/localhost/x"));
  EXPECT_FALSE(http_scope_allows("https://example.com?localhost/x"));
}

// The lists are passed in, so this test does not depend on the configured hosts. A suffix carries
// its leading dot, and that dot does the work: "eu.files.example.com" ends in
// ".files.example.com", while "evilfiles.example.com" has an "l" where the dot must be.
TEST(Scopes, HostsMatchWholeOrAsSubdomainsOfASuffix) {
  const std::vector<std::string_view> hosts = {"data.example.org", "bucket.example.net"};
  const std::vector<std::string_view> suffixes = {".files.example.com", ".workers.example.dev"};
  const std::vector<std::pair<const char*, bool>> cases = {
      {"data.example.org", true},
      {"bucket.example.net", true},
      {"eu.files.example.com", true},
      {"a.b.workers.example.dev", true},
      {"files.example.com", false},  // the bare domain of a suffix
      {"evilfiles.example.com", false},
      {"data.example.org.evil.com", false},
      {"sub.data.example.org", false},  // an exact host takes no subdomains
      {"evil.com", false},
      {"", false},
  };
  for (const auto& [host, allowed] : cases) EXPECT_EQ(host_in_scope(host, hosts, suffixes), allowed) << host;
}

// A star takes any run of characters, including none and including slashes, and the whole text
// must be used up.
TEST(Glob, MatchesStarsAcrossAnyRun) {
  EXPECT_TRUE(glob_match("https://*", "https://a/b"));
  EXPECT_TRUE(glob_match("https://*.example.com/*", "https://cdn.example.com/x"));
  EXPECT_FALSE(glob_match("https://*.example.com/*", "https://example.com/x"));
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_FALSE(glob_match("a*b", "a"));
  EXPECT_TRUE(glob_match("a*b*c", "aXbYbZc"));
}

// The query and the fragment are cut off, and a URL without a path counts as "/". An empty result
// means the URL is not a built-in one, so it cannot be mistaken for the root page.
TEST(BuiltinOrigin, PathsOfBuiltinUrls) {
  EXPECT_EQ(builtin_path("brenquist://app/library?x=1#y"), "/library");
  EXPECT_EQ(builtin_path("brenquist://app"), "/");
  EXPECT_EQ(builtin_path("brenquist://app/"), "/");
  EXPECT_EQ(builtin_path("brenquist://apps/x"), "");
  EXPECT_EQ(builtin_path("https://app/x"), "");
}

}  // namespace
}  // namespace brenquist::config
