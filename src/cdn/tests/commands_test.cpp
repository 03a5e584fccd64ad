// The two commands through the fake host: a download from a local TLS server read back in chunks.
#include <gtest/gtest.h>

#include "cdn/blobs.h"
#include "cdn/cdn_module.h"
#include "cdn/testing/tls_test_server.h"
#include "lib/test_support.h"

namespace brenquist::cdn {
namespace {

using brenquist::testing::FakeHost;
using testing::base64_decode;
using testing::TestPki;
using testing::TempDir;
using testing::TlsTestServer;

// Byte i is (i * 7 + 3) & 0xff, so the data starts 3, 10, 17. Since 7 is odd, 256 bytes in a row
// hold every byte value, zero included, which shows up a step that treats the body as text.
std::string bytes_of(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xff);
  return s;
}

// Members are built in the order written: pki needs the folder of tmp, and server needs pki. They
// are destroyed in reverse, so the folder outlives the server.
class Commands : public ::testing::Test {
 protected:
  TempDir tmp;
  TestPki pki = TestPki::make(tmp.path() / "pki");
  TlsTestServer server{pki};
  FakeHost host{tmp.path() / "host"};
  std::string last_headers;

  void SetUp() override {
    register_state(host.state);
    // 49152 bytes are exactly 65536 base64 characters, one full chunk. 49153 leaves a single byte
    // for a second chunk, and 200000 takes five: four full ones and 3392 bytes.
    for (std::size_t n : {0u, 5u, 49152u, 49153u, 200000u}) {
      server.server().Get("/data/" + std::to_string(n) + ".bin",
                          [n](const httplib::Request&, httplib::Response& res) {
                            res.set_content(bytes_of(n), "application/octet-stream");
                          });
    }
    server.server().Get("/headers", [this](const httplib::Request& req, httplib::Response& res) {
      // The "|" is added even when both headers are absent, so an empty last_headers means that
      // this route was never served.
      last_headers = req.get_header_value("x-vkr-v") + "|" + req.get_header_value("X-Other");
      res.set_content("ok", "text/plain");
    });
    server.start();
    NetConfig c;
    c.allowed_hosts = {"localhost"};
    c.builtin_roots_pem = pki.ca_pem;
    c.resolve = {"localhost:" + std::to_string(server.port()) + ":127.0.0.1"};
    set_net_config_for_tests(c);
  }

  // Null leaves the "headers" key out of the arguments; an empty object is still passed on.
  Reply get(const std::string& path, json headers = nullptr) {
    json args = {{"url", server.origin() + path}};
    if (!headers.is_null()) args["headers"] = headers;
    return http_get_bytes(args, host.ctx);
  }

  Reply chunk(json id, json offset) { return http_read_cdn_chunk(json{{"id", id}, {"offset", offset}}, host.ctx); }

  // Reads a handle to its end the way the interface does.
  std::string read_all(const json& handle) {
    std::string out;
    const auto total = handle.at("total").get<std::uint64_t>();
    while (out.size() < total) {
      // The offset counts decoded bytes, not base64 characters: after one full chunk it is 49152,
      // not 65536.
      auto r = chunk(handle.at("id"), out.size());
      EXPECT_TRUE(r.ok) << r.error;
      auto text = r.value.get<std::string>();
      EXPECT_FALSE(text.empty());
      // EXPECT_FALSE only records the failure. Without this break, an empty chunk would leave
      // out.size() unchanged and the loop would never end.
      if (text.empty()) break;
      EXPECT_LE(text.size(), 65536u);
      out += base64_decode(text);
    }
    return out;
  }
};

TEST_F(Commands, DownloadsAndReadsBackInChunks) {
  for (std::size_t n : {5u, 49152u, 49153u, 200000u}) {
    auto r = get("/data/" + std::to_string(n) + ".bin");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.value.is_object());
    // Checked on the serialized text, because lookups by key would pass in either order.
    EXPECT_EQ(r.value.dump().rfind("{\"id\":", 0), 0u) << "keys in the order id, total: " << r.value.dump();
    EXPECT_GT(r.value["id"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(r.value["total"].get<std::uint64_t>(), n);
    EXPECT_EQ(read_all(r.value), bytes_of(n)) << n;
    EXPECT_EQ(chunk(r.value["id"], 0).value, "") << "the entry is gone after its last chunk";
  }
  EXPECT_EQ(host.state.get<CdnBlobs>().size(), 0u);
}

TEST_F(Commands, EmptyBodyIsTheZeroHandleAndStoresNothing) {
  auto r = get("/data/0.bin");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, json({{"id", 0}, {"total", 0}}));
  EXPECT_EQ(host.state.get<CdnBlobs>().size(), 0u);
  // The first stored body gets id 1, which leaves 0 free to stand for an empty one.
  auto next = get("/data/5.bin");
  EXPECT_EQ(next.value["id"], 1) << "the empty body used no id";
}

TEST_F(Commands, ErrorTexts) {
  EXPECT_EQ(get("/data/missing.bin").error, "HTTP 404 Not Found");
  // The host is on the allowed list here, so only the scheme can be the reason for the refusal.
  EXPECT_EQ(http_get_bytes(json{{"url", "http://localhost/x"}}, host.ctx).error, "only https is allowed");
  EXPECT_EQ(http_get_bytes(json{{"url", "https://evil.example/x"}}, host.ctx).error,
            "host not allowed: evil.example");
  EXPECT_EQ(http_get_bytes(json{{"url", "not a url"}}, host.ctx).error.rfind("bad url: ", 0), 0u);
  auto refused = get("/headers", json{{"X-Other", "a\r\nb"}});
  EXPECT_EQ(refused.error.rfind("CDN request failed: ", 0), 0u) << refused.error;
  EXPECT_EQ(refused.error.find("a\r\nb"), std::string::npos) << "header values are never echoed";
  EXPECT_EQ(last_headers, "") << "nothing was sent";

  // The port is noted before stop(), so that the request goes to a port where nothing listens any
  // more.
  const int port = server.port();
  server.stop();
  auto down = http_get_bytes(json{{"url", "https://localhost:" + std::to_string(port) + "/data/5.bin"}}, host.ctx);
  EXPECT_EQ(down.error.rfind("CDN request failed: ", 0), 0u) << down.error;
}

TEST_F(Commands, HeadersReachTheServerAndEmptyNamesAreLeftOut) {
  auto r = get("/headers", json{{"x-vkr-v", "1"}, {"", "ignored"}, {"X-Other", "two"}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(last_headers, "1|two");
  EXPECT_EQ(read_all(r.value), "ok");
  // These two differ in the arguments sent: no "headers" key at all, then an empty object.
  EXPECT_TRUE(get("/headers", nullptr).ok);
  EXPECT_TRUE(get("/headers", json::object()).ok);
}

TEST_F(Commands, ChunkCommandTable) {
  auto r = get("/data/49153.bin");
  ASSERT_TRUE(r.ok);
  const auto id = r.value["id"];
  // 49153 bytes split into 49152 and 1. The first part encodes to 65536 characters, the last byte
  // to two characters and "==".
  EXPECT_EQ(chunk(id, 0).value.get<std::string>().size(), 65536u);
  const auto tail = chunk(id, 49152).value.get<std::string>();
  EXPECT_EQ(tail.size(), 4u);
  EXPECT_EQ(tail.substr(2), "==");
  // The read at 49152 reached the end and dropped the entry, so even offset 0 now gives the empty
  // text, the same answer as for an unknown id.
  EXPECT_EQ(chunk(id, 0).value, "");
  EXPECT_EQ(chunk(987654321u, 0).value, "");
  auto again = get("/data/5.bin");
  // The largest offset would wrap around if a chunk length were added to it; it has to count as
  // past the end.
  EXPECT_EQ(chunk(again.value["id"], std::numeric_limits<std::uint64_t>::max()).value, "");
  EXPECT_EQ(chunk(again.value["id"], 0).value, "") << "a read past the end dropped the entry";
}

TEST_F(Commands, InstallsBothBodies) {
  struct Registry : CommandRegistry {
    std::map<std::string, CommandBody> bodies;
    void set_body(const std::string& name, CommandBody body) override { bodies[name] = std::move(body); }
  } registry;
  install_commands(registry);
  ASSERT_EQ(registry.bodies.count("http_get_bytes"), 1u);
  ASSERT_EQ(registry.bodies.count("http_read_cdn_chunk"), 1u);
  // Calling the bodies through the registry shows that each name leads to the right function, not
  // merely that both names exist.
  auto r = registry.bodies["http_get_bytes"](json{{"url", server.origin() + "/data/5.bin"}}, host.ctx);
  ASSERT_TRUE(r.ok) << r.error;
  auto c = registry.bodies["http_read_cdn_chunk"](json{{"id", r.value["id"]}, {"offset", 0}}, host.ctx);
  EXPECT_EQ(base64_decode(c.value.get<std::string>()), bytes_of(5));
}

}  // namespace
}  // namespace brenquist::cdn
