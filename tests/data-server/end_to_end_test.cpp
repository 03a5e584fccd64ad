// A packed item travels from the data server through http_get_bytes into the blob store and back out in
// chunks, and deciphers to the authored text.
#include <gtest/gtest.h>

#include "cdn/blobs.h"
#include "cdn/cdn_module.h"
#include "cdn/https_client.h"
#include "cdn/testing/tls_test_server.h"
#include "lib/test_support.h"
#include "nginx_server.h"
#include "payload.h"

namespace brenquist {
namespace {

namespace fs = std::filesystem;

class EndToEnd : public ::testing::Test {
 protected:
  cdn::testing::TempDir tmp;
  cdn::testing::TestPki pki = cdn::testing::TestPki::make(tmp.path() / "pki");
  testing::FakeHost host{tmp.path() / "host"};
  std::unique_ptr<data_server_testing::NginxServer> data_server;
  int port = 0;

  void SetUp() override {
    content::build_folder(BRENQUIST_CONTENT_SOURCE, tmp.path() / "content", content::build_key());
    data_server = std::make_unique<data_server_testing::NginxServer>(data_server_testing::NginxOptions{
        .content = tmp.path() / "content",
        .cert_file = pki.cert_file,
        .key_file = pki.key_file,
        .run_dir = tmp.path() / "run"});
    port = data_server->port();
    cdn::NetConfig net;
    net.allowed_hosts = {"localhost"};
    net.builtin_roots_pem = pki.ca_pem;
    net.resolve = {"localhost:" + std::to_string(port) + ":127.0.0.1"};
    cdn::set_net_config_for_tests(net);
    cdn::register_state(host.state);
  }

  std::string url(const std::string& path) const { return "https://localhost:" + std::to_string(port) + path; }
};

TEST_F(EndToEnd, PackedItemsDownloadReadBackAndDecipher) {
  const std::pair<const char*, const char*> items[] = {
      {"/data/tolvaren/cuc-01.enc?v=3", "data/tolvaren/cuc-01.json"},
      {"/data/jing-qiao-shi-yong-100/bai-001.enc?v=1", "data/jing-qiao-shi-yong-100/bai-001.json"},
      {"/data/voded/thuan-phao/s01/bai-001.enc?v=2", "data/voded/thuan-phao/s01/bai-001.json"},
  };
  for (const auto& [path, source] : items) {
    auto reply = cdn::http_get_bytes(json{{"url", url(path)}, {"headers", json::object()}}, host.ctx);
    ASSERT_TRUE(reply.ok) << path << ": " << reply.error;
    const auto total = reply.value["total"].get<std::uint64_t>();
    std::string bytes;
    while (bytes.size() < total) {
      auto chunk = cdn::http_read_cdn_chunk(json{{"id", reply.value["id"]}, {"offset", bytes.size()}}, host.ctx);
      ASSERT_TRUE(chunk.ok) << chunk.error;
      ASSERT_FALSE(chunk.value.get<std::string>().empty()) << "truncated at " << bytes.size();
      bytes += cdn::testing::base64_decode(chunk.value.get<std::string>());
    }
    ASSERT_EQ(bytes.size(), total);
    auto plain = content::decipher(content::Bytes(bytes.begin(), bytes.end()), content::build_key());
    ASSERT_TRUE(plain.ok) << path << ": " << plain.error;
    auto authored = content::read_bytes(fs::path(BRENQUIST_CONTENT_SOURCE) / source);
    EXPECT_EQ(plain.plaintext, std::string(authored.begin(), authored.end())) << path;
  }
  EXPECT_EQ(host.state.get<cdn::CdnBlobs>().size(), 0u) << "every entry was read to its end";
}

TEST_F(EndToEnd, MissingItemAndRefusedHost) {
  auto missing = cdn::http_get_bytes(json{{"url", url("/data/tolvaren/cuc-31.enc?v=3")}}, host.ctx);
  EXPECT_EQ(missing.error, "HTTP 404 Not Found");
  auto escape = cdn::http_get_bytes(json{{"url", url("/data/tolvaren/..%2F..%2Fpki%2Fserver.key")}}, host.ctx);
  EXPECT_EQ(escape.error, "HTTP 404 Not Found");
  auto refused = cdn::http_get_bytes(
      json{{"url", "https://127.0.0.1:" + std::to_string(port) + "/data/tolvaren/cuc-01.enc"}}, host.ctx);
  EXPECT_EQ(refused.error, "host not allowed: 127.0.0.1");
}

}  // namespace
}  // namespace brenquist
