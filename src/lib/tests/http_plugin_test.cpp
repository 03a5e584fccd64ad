// The HTTP plugin against a local TLS server (openssl s_server) with a CA the test makes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "lib/http_plugin.h"
#include "lib/pools.h"
#include "lib/test_support.h"

namespace brenquist {
namespace {

namespace fs = std::filesystem;

// Binding to port 0 lets the kernel choose an unused port, and getsockname tells which one it
// chose. The socket is closed before returning so that the server started later can bind the same
// port.
int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class HttpPluginTest : public ::testing::Test {
 protected:
  // These are static because one server, with one set of certificates, serves the whole suite,
  // while gtest makes a new fixture object for each test.
  static inline fs::path dir_;
  static inline pid_t server_ = -1;
  static inline int port_ = 0;

  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("bq-http-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    const std::string d = dir_.string();
    // Makes a CA, then a key and a certificate for localhost signed by that CA. The subjectAltName
    // must be the host that url() uses, since TLS clients compare the host name with it. The
    // commands are chained with &&, so a failure in one of them shows in the result of system().
    const std::string make =
        "cd '" + d + "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=test-ca -addext basicConstraints=critical,CA:TRUE -keyout ca.key -out ca.pem >/dev/null 2>&1 && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=localhost "
        "-keyout server.key -out server.csr >/dev/null 2>&1 && "
        "printf 'subjectAltName=DNS:localhost\\n' > ext && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext "
        "-out server.pem >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    port_ = free_port();
    server_ = fork();
    // The child becomes the server with its output discarded. With -www, s_server answers a GET
    // with an HTML status page, which the fetch test looks into.
    if (server_ == 0) {
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      std::string accept = std::to_string(port_);
      execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(), "-cert",
             (d + "/server.pem").c_str(), "-key", (d + "/server.key").c_str(), nullptr);
      // Reached when execlp fails. _exit ends the child at once, without the exit handlers it
      // inherited from the test process.
      _exit(127);
    }
    // Wait until the server accepts connections.
    for (int i = 0; i < 100; ++i) {
      // Each try needs a new socket, closed again whatever the outcome. 100 tries with 50 ms
      // between them give the server about 5 seconds to start.
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(static_cast<uint16_t>(port_));
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bool up = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      close(fd);
      if (up) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  static void TearDownTestSuite() {
    // server_ is still -1 when the setup stopped before the fork, and kill(-1) would signal every
    // process this user may signal.
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  static std::string ca() {
    std::ifstream in(dir_ / "ca.pem");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string url(const std::string& path = "/") const { return "https://localhost:" + std::to_string(port_) + path; }

  // Sends a request and waits for the reply (the fake main thread runs replies in place).
  static Reply send(HttpPlugin& http, HostContext& ctx, std::uint32_t rid) {
    // The callback refers to this local promise, which is sound because get() does not return
    // before the callback has set it. A request that never got its reply would hang the test here.
    std::promise<Reply> reply;
    http.send(json{{"rid", rid}}, ctx, [&](Reply r) { reply.set_value(std::move(r)); });
    return reply.get_future().get();
  }

  // Unlike the server, the host is made anew for each test.
  testing::FakeHost host_{fs::temp_directory_path() / ("bq-http-host-" + std::to_string(getpid()))};
};

TEST_F(HttpPluginTest, FetchesAnInScopeUrlAndHandsOverItsBodyOnce) {
  HttpPlugin http(ca());
  Reply made = http.fetch(json{{"clientConfig", {{"url", url("/")}, {"method", "get"}, {"headers", {{"x-test", "1"}}}}}});
  ASSERT_TRUE(made.ok) << made.error;
  // Two ids are in play: the one from fetch names the request to send, and the one in the response
  // names the body to read.
  Reply response = send(http, host_.ctx, made.value.get<std::uint32_t>());
  ASSERT_TRUE(response.ok) << response.error;
  EXPECT_EQ(response.value["status"], 200);
  EXPECT_EQ(response.value["url"], url("/"));
  auto body_id = response.value["rid"].get<std::uint32_t>();
  Reply body = http.read_body(json{{"rid", body_id}});
  ASSERT_TRUE(body.ok);
  std::string text;
  // The body arrives as a JSON array of byte values, so it is put back together one character at a
  // time.
  for (const auto& b : body.value) text.push_back(static_cast<char>(b.get<int>()));
  EXPECT_NE(text.find("<pre>"), std::string::npos) << text.substr(0, 300);
  EXPECT_FALSE(http.read_body(json{{"rid", body_id}}).ok) << "a body is handed over once";
  // The id was used up by the first send, so a second send with it must fail.
  EXPECT_FALSE(send(http, host_.ctx, made.value.get<std::uint32_t>()).ok) << "a request is sent once";
}

// A request under way when the plugin goes away (the window closes) is cancelled, and the plugin waits
// for its transfer to end: nothing runs on after it.
TEST_F(HttpPluginTest, GoingAwayCancelsAndWaitsForTransfersUnderWay) {
  // A server that takes the connection and never answers the TLS handshake.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 again lets the kernel choose, but here the socket stays open, because the test itself
  // is the server.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The kernel completes TCP connections for a listening socket even though accept is never
  // called. The client therefore connects and then waits for a handshake answer that does not
  // come.
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string silent = "https://localhost:" + std::to_string(ntohs(addr.sin_port)) + "/";

  // Atomic, because the reply may be delivered on another thread than the one that reads the
  // count.
  std::atomic<int> replies = 0;
  std::string error;
  {
    // The block exists to destroy the plugin while its transfer is under way. The callback refers
    // to error and replies, which are declared outside the block and so are still there when the
    // destructor brings the cancelled reply.
    HttpPlugin http(ca());
    Reply made = http.fetch(json{{"clientConfig", {{"url", silent}}}});
    ASSERT_TRUE(made.ok) << made.error;
    http.send(json{{"rid", made.value}}, host_.ctx, [&](Reply r) {
      error = r.error;
      ++replies;
    });
    // The transfer must still be waiting here, otherwise the test would not exercise cancelling.
    EXPECT_EQ(replies.load(), 0);
  }
  EXPECT_EQ(replies.load(), 1) << "the plugin went away before its transfer ended";
  EXPECT_EQ(error, "request cancelled");
  close(listener);
}

TEST_F(HttpPluginTest, PendingRequestsAndUnreadBodiesAreBounded) {
  HttpPlugin http(ca());
  std::vector<std::uint32_t> made;
  // Fills the table of pending requests to its cap, 64 as the message below shows. Nothing is sent
  // yet, so each request keeps its place.
  for (std::size_t i = 0; i < HttpPlugin::kMaxRequests; ++i) {
    Reply r = http.fetch(json{{"clientConfig", {{"url", url("/")}}}});
    ASSERT_TRUE(r.ok) << i << ": " << r.error;
    made.push_back(r.value.get<std::uint32_t>());
  }
  Reply over = http.fetch(json{{"clientConfig", {{"url", url("/")}}}});
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.error, "too many pending requests (64): send or cancel them first");
  // With caps of 64 requests and 16 bodies, this cancels the requests at indexes 16 to 63 and
  // leaves the first 16 to be sent.
  for (std::size_t i = HttpPlugin::kMaxBodies; i < made.size(); ++i) http.cancel(json{{"rid", made[i]}});
  // Each sent request leaves a body until it is read; one more than the cap is refused.
  std::vector<json> bodies;
  for (std::size_t i = 0; i < HttpPlugin::kMaxBodies; ++i) {
    Reply r = send(http, host_.ctx, made[i]);
    ASSERT_TRUE(r.ok) << i << ": " << r.error;
    bodies.push_back(r.value["rid"]);
  }
  // Making this request works although 16 bodies are unread: the body cap shows at sending, not at
  // fetch.
  Reply extra = http.fetch(json{{"clientConfig", {{"url", url("/")}}}});
  ASSERT_TRUE(extra.ok);
  Reply refused = send(http, host_.ctx, extra.value.get<std::uint32_t>());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "too many unread response bodies (16): read or cancel them first");
  // Reading one body takes the count from 16 to 15, so the next send has room for its own.
  EXPECT_TRUE(http.read_body(json{{"rid", bodies.front()}}).ok);
  Reply again = http.fetch(json{{"clientConfig", {{"url", url("/")}}}});
  EXPECT_TRUE(send(http, host_.ctx, again.value.get<std::uint32_t>()).ok);
}

TEST_F(HttpPluginTest, AServerOutsideTheTrustFails) {
  HttpPlugin http("");  // the system roots only: the test CA is not among them
  Reply made = http.fetch(json{{"clientConfig", {{"url", url("/")}}}});
  ASSERT_TRUE(made.ok);
  Reply response = send(http, host_.ctx, made.value.get<std::uint32_t>());
  EXPECT_FALSE(response.ok);
  // rfind with position 0 tests for a prefix. The words after it depend on the TLS failure and are
  // left out of the comparison.
  EXPECT_EQ(response.error.rfind("HTTP request failed: ", 0), 0u) << response.error;
}

TEST_F(HttpPluginTest, RefusesRequestsOutsideTheScopeOrWithUnsafeParts) {
  HttpPlugin http(ca());
  // Each row breaks one rule: plain http, a host outside the scope, a file URL, a header value
  // whose line break would start a second header, a header name with a space, a method with a
  // space, a data value of 256 that does not fit a byte, and arguments without clientConfig. They
  // are refused by fetch, before anything is sent.
  const std::vector<json> refused = {
      {{"clientConfig", {{"url", "http://localhost/"}}}},
      {{"clientConfig", {{"url", "https://example.com/"}}}},
      {{"clientConfig", {{"url", "file:///etc/passwd"}}}},
      {{"clientConfig", {{"url", url("/")}, {"headers", {{"x", "a\r\nInjected: 1"}}}}}},
      {{"clientConfig", {{"url", url("/")}, {"headers", {{"bad name", "v"}}}}}},
      {{"clientConfig", {{"url", url("/")}, {"method", "GET /x"}}}},
      {{"clientConfig", {{"url", url("/")}, {"data", {1, 256}}}}},
      {{"url", url("/")}},
  };
  for (const auto& args : refused) EXPECT_FALSE(http.fetch(args).ok) << args.dump();
  // An unknown id is an error for send but not for cancel, so cancelling something already
  // finished does no harm.
  EXPECT_FALSE(send(http, host_.ctx, 999).ok);
  EXPECT_TRUE(http.cancel(json{{"rid", 999}}).ok);
}

}  // namespace
}  // namespace brenquist
