// The HTTPS client against a scripted local TLS server: trust, statuses, failures, headers, streaming.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "cdn/https_client.h"
#include "cdn/testing/tls_test_server.h"

namespace brenquist::cdn {
namespace {

using testing::TestPki;
using testing::TempDir;
using testing::TlsTestServer;

// A plain struct that each test builds for itself. Call trust() before HttpsClient::make(), which
// is given nothing but the time-out and so has to take its roots from the configuration set there.
struct Fixture {
  TempDir tmp;
  TestPki pki = TestPki::make(tmp.path() / "pki");
  // A well-formed CA that did not sign the server's certificate. It fills a root set without
  // making the server trusted.
  TestPki other = TestPki::make(tmp.path() / "other", "Unrelated CA");
  TlsTestServer server{pki};
  // Atomic because the handlers run on the server's threads while the test reads it. Only /ok,
  // /echo-headers and /missing count themselves.
  std::atomic<int> requests{0};

  Fixture() {
    server.server().Get("/ok", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content("hello", "application/octet-stream");
    });
    server.server().Get("/echo-headers", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      // Only names starting with X- are echoed, one "name=value" line each, so headers such as
      // Host stay out of the comparison.
      std::string out;
      for (const auto& [k, v] : req.headers)
        if (k.rfind("X-", 0) == 0 || k.rfind("x-", 0) == 0) out += k + "=" + v + "\n";
      res.set_content(out, "text/plain");
    });
    server.server().Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.status = 404;
      res.set_content("no such file", "text/plain");
    });
    server.server().Get("/teapot", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    // The target is a route that works and counts its requests, so a client that followed the
    // redirect would be noticed.
    server.server().Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(server.origin() + "/ok", 302);
    });
    server.server().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      // Announces 1000 bytes, sends 500, then drops the connection.
      res.set_content_provider(1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
        // The provider is called again with the offset reached so far. The first call, at 0,
        // writes 500 bytes; the second, at 500, returns false, which ends the response early.
        if (offset >= 500) return false;
        std::string half(500, 'x');
        sink.write(half.data(), half.size());
        return true;
      });
    });
    server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
        std::string piece(10, 's');
        // The first 10 bytes go out at once and each later piece waits 400 ms, so the whole body
        // needs about 3.6 seconds. With a time-out of one second, the status and some of the body
        // arrive before time runs out.
        std::this_thread::sleep_for(std::chrono::milliseconds(offset == 0 ? 0 : 400));
        sink.write(piece.data(), piece.size());
        return true;
      });
    });
    server.start();
  }

  void trust(std::string builtin, std::filesystem::path system) {
    NetConfig c;
    c.allowed_hosts = {"localhost", "cdn.localhost"};
    c.builtin_roots_pem = std::move(builtin);
    c.system_roots_file = std::move(system);
    // Each entry has the form host:port:address, so both names lead to the loopback server without
    // a DNS lookup.
    c.resolve = {"cdn.localhost:" + std::to_string(server.port()) + ":127.0.0.1",
                 "localhost:" + std::to_string(server.port()) + ":127.0.0.1"};
    set_net_config_for_tests(c);
  }

  std::string url(const std::string& path) const { return server.origin() + path; }

  GetOutcome fetch(const std::string& path, std::string* body = nullptr, long timeout = 20, Headers headers = {}) {
    auto client = HttpsClient::make(timeout);
    EXPECT_TRUE(client.ok()) << client.error();
    // EXPECT_TRUE does not leave the function, so this return keeps a failed client from being
    // used below.
    if (!client) return {};
    std::string sink;
    // The null argument is the callback for status and length. The body goes to the caller's
    // string, or to a local one when the caller does not want it.
    return client->get(url(path), headers, nullptr, [&](const char* d, std::size_t n) {
      (body ? *body : sink).append(d, n);
      return true;
    });
  }
};

TEST(HttpsClient, TrustTable) {
  Fixture f;
  auto missing = f.tmp.path() / "no-such-bundle.crt";
  struct Case {
    const char* name;
    std::string builtin;
    std::filesystem::path system;
    bool reaches;
    bool system_used;
  };
  // The two root sets add up: the server is reached if either holds its CA. system_used only tells
  // whether the system file was loaded, so it is true even in the fourth row, where neither set
  // helps.
  const Case cases[] = {
      {"CA in the built-in set only, no system file", f.pki.ca_pem, missing, true, false},
      {"CA in the built-in set only, system file without it", f.pki.ca_pem, f.other.ca_file, true, true},
      {"CA in the system file only", f.other.ca_pem, f.pki.ca_file, true, true},
      {"CA nowhere", f.other.ca_pem, f.other.ca_file, false, true},
      {"CA nowhere, no system file", f.other.ca_pem, missing, false, false},
  };
  for (const auto& c : cases) {
    f.trust(c.builtin, c.system);
    auto client = HttpsClient::make(20);
    ASSERT_TRUE(client.ok()) << c.name << ": " << client.error();
    EXPECT_EQ(client->uses_system_roots(), c.system_used) << c.name;
    std::string body;
    auto out = client->get(f.url("/ok"), {}, nullptr, [&](const char* d, std::size_t n) {
      body.append(d, n);
      return true;
    });
    if (c.reaches) {
      EXPECT_TRUE(out.ok()) << c.name << ": " << out.cause;
      EXPECT_EQ(body, "hello") << c.name;
    } else {
      EXPECT_EQ(out.stage, GetOutcome::Stage::Request) << c.name;
      // The TLS handshake fails before a response can arrive, so there is no status to report.
      EXPECT_EQ(out.status, 0) << c.name;
      EXPECT_FALSE(out.cause.empty()) << c.name;
      EXPECT_TRUE(body.empty()) << c.name;
    }
  }
}

TEST(HttpsClient, OpenSslEnvironmentVariablesNeverWidenTrust) {
  Fixture f;
  // Neither configured set holds the server's CA, while the variables set below point to the one
  // that does. A request that succeeds can therefore only have got its trust from the environment.
  f.trust(f.other.ca_pem, f.other.ca_file);
  ::setenv("SSL_CERT_FILE", f.pki.ca_file.c_str(), 1);
  ::setenv("SSL_CERT_DIR", f.pki.dir.c_str(), 1);
  ::setenv("CURL_CA_BUNDLE", f.pki.ca_file.c_str(), 1);
  // fetch() builds its client here, with the variables already set, so both building and
  // requesting run under them. They are cleared before the check so that later tests do not
  // inherit them.
  auto out = f.fetch("/ok");
  ::unsetenv("SSL_CERT_FILE");
  ::unsetenv("SSL_CERT_DIR");
  ::unsetenv("CURL_CA_BUNDLE");
  EXPECT_EQ(out.stage, GetOutcome::Stage::Request) << "the server's CA was trusted through the environment";
}

TEST(HttpsClient, DamagedSystemFileFallsBackToTheBuiltInSet) {
  Fixture f;
  auto damaged = f.tmp.path() / "damaged.crt";
  // The file exists and has the right markers, but its content does not decode. This is a
  // different case from the missing file in TrustTable.
  std::ofstream(damaged) << "-----BEGIN CERTIFICATE-----\nnot base64 at all!!\n-----END CERTIFICATE-----\n";
  f.trust(f.pki.ca_pem, damaged);
  auto client = HttpsClient::make(20);
  ASSERT_TRUE(client.ok()) << client.error();
  EXPECT_FALSE(client->uses_system_roots());
  std::string body;
  EXPECT_TRUE(f.fetch("/ok", &body).ok());
  EXPECT_EQ(body, "hello");
}

TEST(HttpsClient, NoUsableRootsFailsToBuild) {
  Fixture f;
  // With an empty built-in set and no system file there is no root left to check a server against,
  // and this must show when the client is built, not at the first request.
  f.trust("", f.tmp.path() / "none.crt");
  auto client = HttpsClient::make(20);
  ASSERT_FALSE(client.ok());
  EXPECT_EQ(client.error().rfind("HTTP client: ", 0), 0u) << client.error();
}

TEST(HttpsClient, ResolveOverrideReachesTheLoopbackServer) {
  Fixture f;
  f.trust(f.pki.ca_pem, "");
  auto client = HttpsClient::make(20);
  ASSERT_TRUE(client.ok());
  std::string body;
  // The address is written out because url() starts from the server's own origin and would not use
  // the second host name.
  auto out = client->get("https://cdn.localhost:" + std::to_string(f.server.port()) + "/ok", {}, nullptr,
                         [&](const char* d, std::size_t n) {
                           body.append(d, n);
                           return true;
                         });
  EXPECT_TRUE(out.ok()) << out.cause;
  EXPECT_EQ(body, "hello");
}

TEST(HttpsClient, StatusAndFailureTexts) {
  Fixture f;
  f.trust(f.pki.ca_pem, "");
  std::string body;
  auto missing = f.fetch("/missing", &body);
  EXPECT_EQ(missing.stage, GetOutcome::Stage::Status);
  // Neither prefix appears for a failed status: the text is only the status line. The prefixes are
  // for request and body failures.
  EXPECT_EQ(missing.message("CDN request failed: ", "CDN body failed: "), "HTTP 404 Not Found");
  EXPECT_TRUE(body.empty()) << "no body is read for a failed status";

  EXPECT_EQ(f.fetch("/teapot").message("R: ", "B: "), "HTTP 503 Service Unavailable");
  // No handler is registered for this path, so the server library answers 404 by itself.
  EXPECT_EQ(f.fetch("/nowhere").message("R: ", "B: "), "HTTP 404 Not Found");

  // Redirects are not followed.
  auto redirect = f.fetch("/redirect");
  EXPECT_EQ(redirect.message("R: ", "B: "), "HTTP 302 Found");
  // /teapot, /nowhere and /redirect do not raise the counter, so following the redirect to /ok
  // would have made it 2.
  EXPECT_EQ(f.requests.load(), 1) << "only /missing was served; the redirect target was never asked";
}

TEST(HttpsClient, BodyCutOffHalfWayIsABodyFailure) {
  Fixture f;
  f.trust(f.pki.ca_pem, "");
  std::string body;
  auto out = f.fetch("/cut", &body);
  EXPECT_EQ(out.stage, GetOutcome::Stage::Body);
  // The status line and headers arrived intact, so the status stays 200 although the transfer
  // failed; received tells how much of the announced 1000 bytes came through.
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.received, 500u);
  auto msg = out.message("CDN request failed: ", "CDN body failed: ");
  EXPECT_EQ(msg.rfind("CDN body failed: ", 0), 0u) << msg;
  // Something must follow the prefix, so that the user sees a cause.
  EXPECT_GT(msg.size(), std::string("CDN body failed: ").size());
}

TEST(HttpsClient, OverallTimeOutWhileTheBodyArrivesIsABodyFailure) {
  Fixture f;
  f.trust(f.pki.ca_pem, "");
  auto out = f.fetch("/slow", nullptr, 1);
  EXPECT_EQ(out.stage, GetOutcome::Stage::Body) << out.cause;
  // The first letter is left out so that both "Timed out" and "timed out" match.
  EXPECT_NE(out.cause.find("imed out"), std::string::npos) << out.cause;
}

TEST(HttpsClient, ConnectFailureIsARequestFailure) {
  Fixture f;
  f.trust(f.pki.ca_pem, "");
  const int port = f.server.port();
  f.server.stop();
  auto client = HttpsClient::make(20);
  ASSERT_TRUE(client.ok());
  // Both callbacks can be null here, as no response arrives that would need them.
  auto out = client->get("https://localhost:" + std::to_string(port) + "/ok", {}, nullptr, nullptr);
  EXPECT_EQ(out.stage, GetOutcome::Stage::Request);
  EXPECT_EQ(out.message("CDN request failed: ", "B: ").rfind("CDN request failed: ", 0), 0u);
}

TEST(HttpsClient, HeaderTable) {
  Fixture f;
  f.trust(f.pki.ca_pem, "");
  struct Case {
    Headers headers;
    bool sent;
    std::vector<std::string> seen;  // lines the server must see
  };
  // The value with a NUL is built with an explicit length; from a plain literal the string would
  // end at the NUL and be a valid "a". The empty name is the one bad name that is dropped while
  // the rest of the request goes ahead.
  const Case cases[] = {
      {{{"X-One", "1"}, {"X-Two", "two words"}}, true, {"X-One=1", "X-Two=two words"}},
      {{{"", "dropped"}, {"X-Kept", "k"}}, true, {"X-Kept=k"}},
      {{{"X-Bad", "a\r\nX-Injected: 1"}}, false, {}},
      {{{"X-Bad", "a\nb"}}, false, {}},
      {{{"X-Bad", std::string("a\0b", 3)}}, false, {}},
      {{{"X-Bad\r\nX-Injected", "1"}}, false, {}},
      {{{"Bad Name", "1"}}, false, {}},
  };
  for (const auto& c : cases) {
    // Taken anew for each row, because the accepted rows raise the counter themselves.
    const int before = f.requests.load();
    std::string body;
    auto out = f.fetch("/echo-headers", &body, 20, c.headers);
    if (c.sent) {
      ASSERT_TRUE(out.ok()) << out.cause;
      // The line end is part of the search, so a value with something extra at its end does not
      // match.
      for (const auto& line : c.seen) EXPECT_NE(body.find(line + "\n"), std::string::npos) << body;
      EXPECT_EQ(body.find("dropped"), std::string::npos);
    } else {
      EXPECT_EQ(out.stage, GetOutcome::Stage::Request);
      EXPECT_EQ(f.requests.load(), before) << "a refused header must stop the request before it is sent";
      // The cause may say what is wrong with a header but must not repeat its value.
      EXPECT_EQ(out.cause.find("X-Injected: 1"), std::string::npos);
    }
  }
}

TEST(HttpsClient, StreamsWithContentLengthAndStopsOnRequest) {
  Fixture f;
  f.trust(f.pki.ca_pem, "");
  auto client = HttpsClient::make(20);
  ASSERT_TRUE(client.ok());
  std::optional<std::uint64_t> announced;
  auto out = client->get(
      f.url("/ok"), {},
      [&](long status, std::optional<std::uint64_t> len) {
        EXPECT_EQ(status, 200);
        announced = len;
        return true;
      },
      [&](const char*, std::size_t) { return true; });
  EXPECT_TRUE(out.ok());
  // The body of /ok is "hello", so the announced length is 5.
  EXPECT_EQ(announced, std::optional<std::uint64_t>(5));

  // Returning false from the status callback ends the request as Stopped, a stage of its own, so a
  // caller can tell its own decision from a failure.
  auto stopped = client->get(f.url("/ok"), {}, [](long, std::optional<std::uint64_t>) { return false; },
                             [](const char*, std::size_t) {
                               ADD_FAILURE() << "no body after a stop";
                               return true;
                             });
  EXPECT_EQ(stopped.stage, GetOutcome::Stage::Stopped);
}

TEST(HttpsClient, PlainHttpIsNeverSpoken) {
  Fixture f;
  f.trust(f.pki.ca_pem, "");
  auto client = HttpsClient::make(20);
  ASSERT_TRUE(client.ok());
  // Host and port are those of the running server; only the scheme differs from a request that
  // works.
  auto out = client->get("http://localhost:" + std::to_string(f.server.port()) + "/ok", {}, nullptr, nullptr);
  EXPECT_EQ(out.stage, GetOutcome::Stage::Request);
}

// A one-connection HTTP proxy that tunnels CONNECT to a loopback port, as a user's proxy would.
class ConnectProxy {
 public:
  explicit ConnectProxy(int target_port) : target_port_(target_port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still 0, so the system picks a free one, and getsockname() reads back
    // which.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("proxy: cannot listen");
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket is listening and port_ is set, since the thread uses the
    // members at once.
    thread_ = std::thread([this] { serve_one(); });
  }
  // On Linux, shutdown() wakes an accept() that is still waiting. Without it, join() would hang in
  // a test where no client ever connected.
  ~ConnectProxy() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  std::string request_line() const { return request_line_; }

 private:
  void serve_one() {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    // The head is read byte by byte up to the blank line, so that nothing sent after it is
    // swallowed here; those bytes belong to the tunnel and to relay().
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && ::read(client, &c, 1) == 1) head += c;
    request_line_ = head.substr(0, head.find("\r\n"));
    const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(target_port_));
    // The tunnel goes to target_port_ whatever host the CONNECT line names, and success is
    // reported to the client only once this connection stands.
    if (::connect(upstream, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      const std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
      if (::write(client, ok.data(), ok.size()) == static_cast<ssize_t>(ok.size())) relay(client, upstream);
    }
    ::close(upstream);
    ::close(client);
  }
  // Copies bytes both ways without looking at them, so TLS runs between client and server. It ends
  // when a side closes, on an error or short write, or after five seconds without traffic.
  static void relay(int a, int b) {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char buf[16384];
    while (::poll(fds, 2, 5000) > 0) {
      for (int i = 0; i < 2; ++i) {
        // A hang-up counts as readable too: the read then returns the remaining data or 0, and 0
        // ends the relay.
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        // n <= 0 is tested first, so a negative result is never cast to a size. 1 - i is the other
        // end.
        if (n <= 0 || ::write(fds[1 - i].fd, buf, static_cast<std::size_t>(n)) != n) return;
      }
    }
  }
  int target_port_;
  int listener_ = -1;
  int port_ = 0;
  std::string request_line_;
  std::thread thread_;
};

TEST(HttpsClient, ReachesTheServerThroughAProxyOfTheEnvironment) {
  Fixture f;
  f.trust(f.pki.ca_pem, "");
  ConnectProxy proxy(f.server.port());
  ::setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  // The no_proxy variables are cleared above because an entry for localhost would make the client
  // go around the proxy.
  std::string body;
  auto out = f.fetch("/ok", &body);
  ::unsetenv("https_proxy");
  EXPECT_TRUE(out.ok()) << out.message("R: ", "B: ");
  EXPECT_EQ(body, "hello");
  // The recorded line proves that the request took the proxy; the body alone would look the same
  // over a direct connection.
  EXPECT_EQ(proxy.request_line().rfind("CONNECT localhost:", 0), 0u) << proxy.request_line();
}

}  // namespace
}  // namespace brenquist::cdn
