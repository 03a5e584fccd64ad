// End to end: the real host (test build, under its own Xvfb) downloads packed items from the data server
// through http_get_bytes and reads them back in chunks over its bridge. The data server's certificate is
// signed by the development CA that this build carries in its built-in root set, so nothing in the host's
// trust or allow-list is changed for the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "cdn/testing/tls_test_server.h"
#include "harness.h"
#include "nginx_server.h"
#include "payload.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;
using brenquist::host_testing::slurp;
using brenquist::host_testing::Xvfb;

TEST(HostDownload, RealHostDownloadsFromTheDataServerAndReadsBackInChunks) {
  ASSERT_TRUE(fs::exists(BQ_DEV_CA_KEY)) << "the development CA's key is missing: " << BQ_DEV_CA_KEY;
  brenquist::cdn::testing::TempDir tmp;
  auto pki = brenquist::cdn::testing::TestPki::signed_by(tmp.path() / "pki", BQ_DEV_CA_PEM, BQ_DEV_CA_KEY);

  // The server's folder: the authored content, plus one large test file that needs several chunks.
  const fs::path site = tmp.path() / "site";
  brenquist::content::build_folder(BRENQUIST_CONTENT_SOURCE, site, brenquist::content::build_key());
  std::vector<std::uint8_t> large(120000);
  std::mt19937 rng(7);
  for (auto& b : large) b = static_cast<std::uint8_t>(rng());
  brenquist::content::write_bytes_atomically(site / "data/e2e-book/bai-001.enc", large);

  brenquist::data_server_testing::NginxServer server({.content = site,
                                                     .cert_file = pki.cert_file,
                                                     .key_file = pki.key_file,
                                                     .run_dir = tmp.path() / "run"});
  const int port = server.port();

  Xvfb xvfb(tmp.path(), 700 + getpid() % 200, 1000);
  ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
  const auto run = brenquist::host_testing::run_test_host({
      .host = BQ_TEST_HOST,
      .display = xvfb.display(),
      .work_dir = tmp.path(),
      .data_home = tmp.path() / "data",
      .script = brenquist::host_testing::page_script("const BQ_ORIGIN = 'https://localhost:" + std::to_string(port) + "';\n",
                                                     {fs::path(BQ_PAGES_DIR) / "download.js"}),
      .limit = 120s,
  });
  server.stop();
  ASSERT_GT(run.pid, 0);
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  std::map<std::string, json> results = run.results;

  const json& item = results["item"];
  ASSERT_EQ(item.value("ok", false), true) << item.dump();
  auto bytes = item["bytes"].get<std::vector<std::uint8_t>>();
  EXPECT_EQ(item["handle"]["total"].get<std::size_t>(), bytes.size());
  auto plain = brenquist::content::decipher(bytes, brenquist::content::build_key());
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_EQ(plain.plaintext, slurp(fs::path(BRENQUIST_CONTENT_SOURCE) / "data/tolvaren/cuc-01.json"));
  EXPECT_EQ(item["after"], "") << "the entry is gone after its last chunk";

  const json& big = results["large"];
  ASSERT_EQ(big.value("ok", false), true) << big.dump().substr(0, 300);
  EXPECT_EQ(big["chunks"], json({65536, 65536, 28928}));
  EXPECT_EQ(big["bytes"].get<std::vector<std::uint8_t>>(), large);

  EXPECT_EQ(results["missing"], json({{"ok", false}, {"error", "HTTP 404 Not Found"}}));
  EXPECT_EQ(results["refused"], json({{"ok", false}, {"error", "host not allowed: 127.0.0.1"}}));
  EXPECT_EQ(results["plain_http"], json({{"ok", false}, {"error", "only https is allowed"}}));
}

}  // namespace
