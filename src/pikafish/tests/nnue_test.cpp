// pikafish_ensure_nnue against a scripted local TLS server: downloads, failures, cached and bundled copies.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "cdn/https_client.h"
#include "cdn/testing/tls_test_server.h"
#include "lib/test_support.h"
#include "pikafish/pikafish_module.h"

namespace brenquist::pikafish {
namespace {

namespace fs = std::filesystem;
using cdn::testing::TempDir;
using cdn::testing::TestPki;
using cdn::testing::TlsTestServer;

// Two steps make 524288 bytes, so the event at 600000 comes from reaching the total and not from a
// third full step.
constexpr std::size_t kSize = 600000;  // a little over two progress steps

// The bytes begin 7, 138, 18 and repeat only after 251 positions, so a lost, doubled or shifted
// block changes the content and not just the length.
std::string body_of(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) % 251);
  return s;
}

// A missing file reads as "", which cannot equal the body.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binds to port 0 so that the system picks a free port, reads the number back and closes the
// socket. Nothing listens there afterwards, so a connection is refused.
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// One TLS server for the whole suite.
class Nnue : public ::testing::Test {
 protected:
  static inline TempDir* pki_dir = nullptr;
  static inline TestPki* pki = nullptr;
  static inline TlsTestServer* server = nullptr;
  // Atomic because the handlers count on the server's threads while the tests read it on theirs.
  static inline std::atomic<int> requests{0};
  static inline const std::string body = body_of(kSize);

  static void SetUpTestSuite() {
    pki_dir = new TempDir();
    pki = new TestPki(TestPki::make(pki_dir->path() / "pki"));
    server = new TlsTestServer(*pki);
    auto& s = server->server();
    // set_content sends a Content-Length, so the client knows the size before the first byte.
    auto fixed = [](std::string content) {
      return [content](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content(content, "application/octet-stream");
      };
    };
    // A chunked reply carries no Content-Length, so the progress total has to fall back on the
    // expected size.
    auto chunked = [](std::string content) {
      return [content](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_chunked_content_provider("application/octet-stream", [content](size_t offset, httplib::DataSink& sink) {
          // The provider is called again with a growing offset until done(). The 600000-byte body
          // goes out in 30 pieces of 20000.
          if (offset >= content.size()) {
            sink.done();
            return true;
          }
          std::size_t n = std::min<std::size_t>(20000, content.size() - offset);
          sink.write(content.data() + offset, n);
          return true;
        });
      };
    };
    s.Get("/exact", fixed(body));
    s.Get("/short", fixed(body.substr(0, kSize - 10)));
    // Announces 900000 bytes. The progress total becomes 900000, so the transfer runs to its end
    // and the size check refuses the file.
    s.Get("/announced-longer", fixed(body + std::string(300000, 'x')));
    s.Get("/no-length", chunked(body));
    // Sends 1200000 bytes without announcing them. The total stays 600000 and the download stops
    // itself soon after passing it.
    s.Get("/no-length-too-long", chunked(body + std::string(kSize, 'y')));
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.status = 404;
      res.set_content("no", "text/plain");
    });
    s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      ++requests;
      // Announces 600000 bytes, sends 300000 and returns false at the next call, which breaks the
      // reply off in the middle of the body.
      res.set_content_provider(kSize, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset >= kSize / 2) return false;
        sink.write(body.data() + offset, kSize / 2);
        return true;
      });
    });
    server->start();
  }
  static void TearDownTestSuite() {
    // Freed in reverse order of creation: the server was built from the PKI, and the PKI lies in
    // the folder that goes last.
    delete server;
    delete pki;
    delete pki_dir;
  }

  // Unlike the server, the folder and the host are new for each test, so no file or event carries
  // over.
  TempDir tmp;
  brenquist::testing::FakeHost host{tmp.path()};
  fs::path dir = host.ctx.paths.app_data_dir / "pikafish";

  void SetUp() override {
    cdn::NetConfig c;
    c.allowed_hosts = {"localhost"};
    c.builtin_roots_pem = pki->ca_pem;
    c.resolve = {"localhost:" + std::to_string(server->port()) + ":127.0.0.1"};
    cdn::set_net_config_for_tests(c);
    // The counter belongs to the suite, so it would otherwise still hold the requests of earlier
    // tests.
    requests = 0;
  }

  std::string url(const std::string& path) const { return server->origin() + path; }
  Reply ensure(const std::string& u, std::uint64_t size = kSize) {
    return pikafish_ensure_nnue(json{{"url", u}, {"expectedSize", size}}, host.ctx);
  }
  // Returns pairs of bytes written and total, and fails the test if the download emitted any other
  // kind of event.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress() {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const auto& [event, payload] : host.events.snapshot()) {
      EXPECT_EQ(event, "pikafish:nnue-progress");
      out.emplace_back(payload.at("bytesWritten").get<std::uint64_t>(), payload.at("total").get<std::uint64_t>());
    }
    return out;
  }
};

struct DownloadCase {
  const char* name;
  const char* path;  // on the test server; "" = a closed port
  const char* error;  // "" = success; else the whole message or, ending in '*', its start
  std::uint64_t progress_total;  // 0 = no progress events
};

class NnueDownload : public Nnue, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(NnueDownload, EndsWithTheExactFileOrAnErrorAndNoFileLeftBehind) {
  const auto& c = GetParam();
  // An empty path asks for a port on which nobody listens, so the request fails before any HTTP
  // status.
  std::string u = *c.path ? url(c.path) : "https://localhost:" + std::to_string(closed_port()) + "/exact";
  Reply r = ensure(u);
  const fs::path final_path = dir / "pikafish.nnue";
  std::string error = c.error;
  if (error.empty()) {
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, final_path.string());
    EXPECT_EQ(slurp(final_path), body);
  } else {
    ASSERT_FALSE(r.ok);
    // rfind with position 0 can match only at the start, so 0 means that the message begins with
    // the text before the "*".
    if (error.back() == '*')
      EXPECT_EQ(r.error.rfind(error.substr(0, error.size() - 1), 0), 0u) << r.error;
    else
      EXPECT_EQ(r.error, error);
    EXPECT_FALSE(fs::exists(final_path));
  }
  EXPECT_FALSE(fs::exists(dir / "pikafish.nnue.partial"));

  auto events = progress();
  // Events come from the body callback alone, so a reply whose body is never stored must leave
  // none.
  if (c.progress_total == 0) {
    EXPECT_TRUE(events.empty());
    return;
  }
  ASSERT_FALSE(events.empty());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].second, c.progress_total);
    // The first event is measured from 0, as the download itself does.
    const std::uint64_t prev = i ? events[i - 1].first : 0;
    EXPECT_GT(events[i].first, prev);
    // Every event but one that reaches the total comes at least one step after the one before.
    if (events[i].first < c.progress_total) EXPECT_GE(events[i].first - prev, kProgressStep);
  }
  // Only a success must end on the total: the short body stops at 599990, and the unannounced long
  // one may go past 600000.
  if (error.empty()) EXPECT_EQ(events.back().first, c.progress_total);
}

// A "*" stands where the text is not fixed. For the unannounced long body, the size reported
// depends on how large the last received piece was.
INSTANTIATE_TEST_SUITE_P(
    Table, NnueDownload,
    ::testing::Values(
        DownloadCase{"ExactFile", "/exact", "", kSize},
        DownloadCase{"NoContentLength", "/no-length", "", kSize},
        DownloadCase{"WrongLength", "/short", "Downloaded NNUE size 599990 ≠ expected 600000", kSize},
        DownloadCase{"LongerThanExpected", "/announced-longer", "Downloaded NNUE size 900000 ≠ expected 600000",
                     kSize + 300000},
        DownloadCase{"NoLengthAndTooLong", "/no-length-too-long", "Downloaded NNUE size *", kSize},
        DownloadCase{"NotFound", "/missing", "NNUE download HTTP error: HTTP 404 Not Found", 0},
        DownloadCase{"RefusedPort", "", "NNUE download request failed: *", 0},
        DownloadCase{"CutOffBody", "/cut", "NNUE download stream error: *", kSize}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Nnue, ACachedFileOfTheRightSizeIsUsedWithoutARequest) {
  ASSERT_TRUE(ensure(url("/exact")).ok);
  ASSERT_EQ(requests.load(), 1);
  // The second call must add neither a request nor a progress event.
  const auto events = host.events.snapshot().size();
  Reply again = ensure(url("/exact"));
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.value, (dir / "pikafish.nnue").string());
  EXPECT_EQ(requests.load(), 1);
  EXPECT_EQ(host.events.snapshot().size(), events);
}

TEST_F(Nnue, ACachedFileOfAnotherSizeAndAStalePartialAreReplaced) {
  fs::create_directories(dir);
  // Three bytes instead of 600000, so the file does not count as downloaded and is fetched anew.
  // The stale partial file must not end up in the result either.
  std::ofstream(dir / "pikafish.nnue") << "old";
  std::ofstream(dir / "pikafish.nnue.partial") << "half";
  Reply r = ensure(url("/exact"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(slurp(dir / "pikafish.nnue"), body);
  EXPECT_FALSE(fs::exists(dir / "pikafish.nnue.partial"));
}

TEST_F(Nnue, AResourceCopyOfTheExactSizeIsPreferredToAnythingElse) {
  const fs::path res = host.ctx.paths.resource_dir;
  fs::create_directories(res / "resources");
  std::ofstream(res / "pikafish.nnue") << "wrong size";                 // skipped: not the size
  std::ofstream(res / "resources" / "pikafish.nnue") << body;            // this one
  fs::create_directories(dir);
  // Also of the exact size, so the result shows that the resource copy wins and not merely that
  // one of the two is found.
  std::ofstream(dir / "pikafish.nnue") << body;
  Reply r = ensure(url("/exact"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, (res / "resources" / "pikafish.nnue").string());
  EXPECT_EQ(requests.load(), 0);
  // Without a resource of that size, the downloaded copy answers, still without a request.
  fs::remove(res / "resources" / "pikafish.nnue");
  r = ensure(url("/exact"));
  EXPECT_EQ(r.value, (dir / "pikafish.nnue").string());
  EXPECT_EQ(requests.load(), 0);
}

// Both calls aim at the same file and share its lock. Whichever comes second finds the finished
// file at the exact size, so the server counts one request whatever the timing.
TEST_F(Nnue, TwoConcurrentCallsDownloadOnceAndBothGetTheFile) {
  Reply a, b;
  std::thread first([&] { a = ensure(url("/no-length")); });
  std::thread second([&] { b = ensure(url("/no-length")); });
  first.join();
  second.join();
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(requests.load(), 1);
  EXPECT_EQ(slurp(dir / "pikafish.nnue"), body);
}

// When the deployment gives the file's SHA-256, a body of the right size but other content is refused
// before it takes the file's name, and nothing is left behind.
TEST_F(Nnue, ADigestFromTheDeploymentIsCheckedBeforeTheFileTakesItsName) {
  // A copy of the right content, from which the digest the download must have is computed.
  fs::path copy = tmp.path() / "expected";
  std::ofstream(copy, std::ios::binary) << body;
  auto good = cdn::file_sha256_hex(copy);
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(good->size(), 64u);
  // Starts from the configuration of SetUp, so the allowed host, root and address stay and only
  // the digest is added.
  cdn::NetConfig c = cdn::net_config();
  c.file_digests = {{"pikafish.nnue", std::string(64, '0')}};
  cdn::set_net_config_for_tests(c);
  Reply bad = ensure(url("/exact"));
  EXPECT_FALSE(bad.ok);
  // The body has the right size, so the size check lets it through and this message can come only
  // from the digest. It names the digest found first and the one wanted second.
  EXPECT_EQ(bad.error, "Downloaded NNUE SHA-256 " + *good + " ≠ expected " + std::string(64, '0'));
  EXPECT_FALSE(fs::exists(dir / "pikafish.nnue"));
  EXPECT_FALSE(fs::exists(dir / "pikafish.nnue.partial"));
  // The same URL with the matching digest now succeeds, which ties the refusal above to the digest
  // alone.
  c.file_digests = {{"pikafish.nnue", *good}};
  cdn::set_net_config_for_tests(c);
  Reply ok = ensure(url("/exact"));
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(fs::file_size(dir / "pikafish.nnue"), kSize);
}

TEST_F(Nnue, OnlyAllowedHttpsUrlsAreFetched) {
  // Here the host is on the list and the scheme is refused; below the scheme is right and the host
  // is not on the list.
  EXPECT_EQ(ensure("http://localhost/exact").error, "NNUE download request failed: only https is allowed");
  EXPECT_EQ(ensure("https://example.invalid/exact").error,
            "NNUE download request failed: host not allowed: example.invalid");
  // Both were turned down before anything was sent.
  EXPECT_EQ(requests.load(), 0);
}

// Needs no server: these functions only build paths and look at files.
TEST(NnuePaths, TheApplicationDataPairAndResourceOrder) {
  TempDir tmp;
  brenquist::testing::FakeHost host(tmp.path());
  auto app = app_nnue_paths(host.ctx.paths);
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(app.final_path, host.ctx.paths.app_data_dir / "pikafish" / "pikafish.nnue");
  EXPECT_EQ(app.partial_path, host.ctx.paths.app_data_dir / "pikafish" / "pikafish.nnue.partial");
  EXPECT_FALSE(fs::exists(app.dir)) << "nothing is created";

  const fs::path res = host.ctx.paths.resource_dir;
  // No resource copy exists yet, and that gives an empty result, not an error.
  EXPECT_EQ(bundled_nnue(host.ctx.paths, std::nullopt), std::nullopt);
  fs::create_directories(res / "_up_" / "resources");
  std::ofstream(res / "_up_" / "resources" / "pikafish.nnue") << "abc";
  EXPECT_EQ(bundled_nnue(host.ctx.paths, std::nullopt), res / "_up_" / "resources" / "pikafish.nnue");
  // "abc" is 3 bytes long, so a wanted size of 3 finds it and 4 does not.
  EXPECT_EQ(bundled_nnue(host.ctx.paths, 3), res / "_up_" / "resources" / "pikafish.nnue");
  EXPECT_EQ(bundled_nnue(host.ctx.paths, 4), std::nullopt);
  // It comes earlier in the search order than the real file, so the search must pass over it and
  // go on.
  fs::create_directories(res / "pikafish.nnue");  // a folder of that name is no candidate
  EXPECT_EQ(bundled_nnue(host.ctx.paths, std::nullopt), res / "_up_" / "resources" / "pikafish.nnue");
  EXPECT_EQ(file_len(res / "_up_" / "resources" / "pikafish.nnue"), 3u);
  EXPECT_EQ(file_len(res / "absent"), std::nullopt);
}

}  // namespace
}  // namespace brenquist::pikafish
