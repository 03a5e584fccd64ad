// The URL check and the host allow-list.
#include <gtest/gtest.h>

#include "cdn/https_client.h"

namespace brenquist::cdn {
namespace {

// The configuration is shared by the whole process, so it is set again before each test and does
// not depend on what an earlier test left behind.
class UrlCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    NetConfig c;
    c.allowed_hosts = {"data.example.com", "worker.example.net"};
    // The leading dot is part of the match: evilworkers.dev ends in "workers.dev" but not in
    // ".workers.dev".
    c.allowed_host_suffixes = {".workers.dev", ".r2.dev"};
    set_net_config_for_tests(c);
  }
};

struct UrlCase {
  const char* url;
  const char* expected;  // "" = accepted; otherwise the exact error, or a prefix ending in "*"
};

TEST_F(UrlCheck, SchemeHostPortSubdomainAndUserInfoTable) {
  // Where two rules are broken at once, the expected text also fixes the order of the checks. For
  // rows with "@", it names the host that a request would really go to.
  const UrlCase cases[] = {
      {"https://data.example.com/data/tolvaren/cuc-01.enc?v=3", ""},
      {"https://DATA.Example.COM/x", ""},                     // host case does not matter
      {"HTTPS://data.example.com/x", ""},                     // nor the scheme's
      {"https://data.example.com:8443/x", ""},                // any port of an exact host
      {"https://data.example.com:1/x", ""},
      {"https://user:pw@data.example.com/x", ""},             // user information is not checked
      {"https://a.workers.dev/x", ""},                        // any subdomain of a suffix
      {"https://a.b.workers.dev:444/x", ""},
      {"https://bucket.r2.dev/x", ""},
      {"https://workers.dev/x", "host not allowed: workers.dev"},       // never the bare platform domain
      {"https://r2.dev/x", "host not allowed: r2.dev"},
      {"https://evilworkers.dev/x", "host not allowed: evilworkers.dev"},
      {"https://sub.data.example.com/x", "host not allowed: sub.data.example.com"},  // exact hosts only
      {"https://data.example.com.evil.org/x", "host not allowed: data.example.com.evil.org"},
      {"https://data.example.com@evil.org/x", "host not allowed: evil.org"},        // user-info trick
      {"https://evil.org#@data.example.com/x", "host not allowed: evil.org"},
      {"https://evil.org?@data.example.com/x", "host not allowed: evil.org"},
      {"https://evil.org\\@data.example.com/x", "bad url: invalid character"},  // parsers disagree on "\\"
      {"https://data.example.com\\@evil.org/x", "bad url: invalid character"},
      {"https://data.example.com./x", "host not allowed: data.example.com."},
      {"https://127.0.0.1/x", "host not allowed: 127.0.0.1"},
      {"http://data.example.com/x", "only https is allowed"},
      {"http://evil.org/x", "only https is allowed"},  // the scheme is checked before the host
      {"ftp://data.example.com/x", "only https is allowed"},
      {"file:///etc/passwd", "only https is allowed"},
      {"data.example.com/x", "bad url: *"},
      {"", "bad url: *"},
      {"https://", "bad url: *"},
      {"https://data.example.com:99999/x", "bad url: *"},
      {"https://data.example.com/x\r\nHost: evil.org", "bad url: *"},
      {"https://data.exa mple.com/x", "bad url: *"},
  };
  for (const auto& c : cases) {
    auto r = check_download_url(c.url);
    std::string expected = c.expected;
    if (expected.empty()) {
      EXPECT_TRUE(r.ok()) << c.url << " -> " << r.error();
    } else {
      // ASSERT stops the table here, because a result that was accepted has no error text to
      // compare below.
      ASSERT_FALSE(r.ok()) << c.url << " was accepted";
      // For "bad url: *" the star is cut off and the first nine characters must match, which
      // leaves the parser's own wording open. back() needs a non-empty string, and this branch has
      // one.
      if (expected.back() == '*')
        EXPECT_EQ(r.error().rfind(expected.substr(0, expected.size() - 1), 0), 0u) << c.url << " -> " << r.error();
      else
        EXPECT_EQ(r.error(), expected) << c.url;
    }
  }
}

TEST_F(UrlCheck, AcceptedUrlReportsLowerCaseHostAndKeepsPathAndQuery) {
  auto r = check_download_url("https://Data.Example.com:8443/data/a%20b/cuc-01.enc?v=2");
  ASSERT_TRUE(r.ok()) << r.error();
  // The host comes back without its port, in the form in which the allow-list is compared.
  EXPECT_EQ(r->host, "data.example.com");
  // The escape %20 must stay as written: decoding it or escaping it again would ask the server for
  // a different path.
  EXPECT_NE(r->url.find("/data/a%20b/cuc-01.enc?v=2"), std::string::npos) << r->url;
}

TEST_F(UrlCheck, InternationalHostsNeverPassAsTheirAsciiLookAlike) {
  NetConfig c;
  // Both the punycode name and the ASCII look-alike are allowed, so a wrong conversion to
  // "bucher.example" would be accepted and then show up in r->host.
  c.allowed_hosts = {"xn--bcher-kva.example", "bucher.example"};
  set_net_config_for_tests(c);
  EXPECT_TRUE(check_download_url("https://xn--bcher-kva.example/x").ok());
  // The Unicode form is accepted only as its punycode; it never matches the ASCII look-alike.
  auto r = check_download_url("https://b\xC3\xBC" "cher.example/x");
  // Either outcome passes: converted to punycode, or refused as a bad URL. The literal above is
  // split after \xBC because a hex escape takes in every hex digit that follows, and the "c" of
  // "cher" is one.
  if (r.ok()) EXPECT_EQ(r->host, "xn--bcher-kva.example");
  else EXPECT_EQ(r.error().rfind("bad url: ", 0), 0u) << r.error();
}

TEST(HostAllowed, EmptyAndSuffixRules) {
  NetConfig c;
  c.allowed_hosts = {"localhost"};
  c.allowed_host_suffixes = {".r2.dev", "nodot.example"};  // an entry without its dot never matches
  set_net_config_for_tests(c);
  EXPECT_FALSE(host_allowed(""));
  EXPECT_TRUE(host_allowed("localhost"));
  EXPECT_FALSE(host_allowed("localhost.localdomain"));
  EXPECT_FALSE(host_allowed("a.localhost"));
  EXPECT_TRUE(host_allowed("x.r2.dev"));
  // The suffix by itself is refused: at least one character has to stand before its dot, as in
  // x.r2.dev.
  EXPECT_FALSE(host_allowed(".r2.dev"));
  EXPECT_FALSE(host_allowed("r2.dev"));
  // The name does end in the listed entry, but that entry has no leading dot and so matches
  // nothing.
  EXPECT_FALSE(host_allowed("a.nodot.example"));
  EXPECT_FALSE(host_allowed("nodot.example"));
}

TEST(HostAllowed, ShippedConfigurationAllowsTheDataOriginHost) {
  auto shipped = shipped_net_config();
  set_net_config_for_tests(shipped);
  // With an empty list the loop below would check nothing and still pass.
  ASSERT_FALSE(shipped.allowed_hosts.empty());
  for (const auto& h : shipped.allowed_hosts) EXPECT_TRUE(host_allowed(h)) << h;
  EXPECT_FALSE(host_allowed("evil.example"));
}

TEST(Headers, ProblemTable) {
  struct Case {
    std::string name, value;
    bool ok;
  };
  // Tabs and bytes above 0x7f are fine in a value; other control characters and DEL are not. An
  // empty name is reported as a problem here, whereas a request leaves such a header out and goes
  // on. Strings with a NUL need their explicit length.
  const Case cases[] = {
      {"x-vkr-v", "1", true},
      {"Accept", "*/*", true},
      {"X-Tab", "a\tb", true},
      {"X-Empty", "", true},
      {"X-Utf8", "caf\xC3\xA9", true},
      {"", "v", false},
      {"Bad Name", "v", false},
      {"Bad:Name", "v", false},
      {"X-A\r\nHost", "v", false},
      {"X-A", "v\r\nHost: evil.org", false},
      {"X-A", "v\nX: y", false},
      {"X-A", "v\rX: y", false},
      {"X-A", std::string("v\0w", 3), false},
      {std::string("X\0A", 3), "v", false},
      {"X-A", "bell\x07", false},
      {"X-A", "del\x7f", false},
  };
  for (const auto& c : cases) {
    auto problem = header_problem(c.name, c.value);
    EXPECT_EQ(problem.empty(), c.ok) << "[" << c.name << "]: " << problem;
    // Short values are left out because a single letter such as "v" can occur in the wording of
    // the message by chance.
    if (!c.ok && c.value.size() > 3) EXPECT_EQ(problem.find(c.value), std::string::npos) << "the value is quoted";
  }
}

TEST(StatusText, StandardReasonPhrases) {
  EXPECT_EQ(status_text(404), "HTTP 404 Not Found");
  EXPECT_EQ(status_text(500), "HTTP 500 Internal Server Error");
  EXPECT_EQ(status_text(429), "HTTP 429 Too Many Requests");
  EXPECT_EQ(status_text(302), "HTTP 302 Found");
  // 599 has no standard phrase, so the text ends after the number, without a trailing space.
  EXPECT_EQ(status_text(599), "HTTP 599");
}

}  // namespace
}  // namespace brenquist::cdn
