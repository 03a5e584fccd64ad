// The data server: paths, traversal refusals, statuses, HEAD, methods, CORS and streaming from disk.
#include <gtest/gtest.h>

#include <fstream>

#include "cdn/https_client.h"
#include "cdn/testing/tls_test_server.h"
#include "data_server.h"

namespace brenquist::server {
namespace {

namespace fs = std::filesystem;
using cdn::testing::raw_https_request;
using cdn::testing::RawResponse;
using cdn::testing::TempDir;
using cdn::testing::TestPki;

// Creates the missing parent folders first, so tests can name deep paths directly. Binary mode
// keeps the byte count equal to the length of the text.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Gives each test a fresh content folder, a certificate and a running server. The order of the
// members matters: pki and content are built from tmp, and server, declared after them, is
// destroyed first, so it has stopped before the things it uses go away.
class DataServerTest : public ::testing::Test {
 protected:
  TempDir tmp;
  TestPki pki = TestPki::make(tmp.path() / "pki");
  fs::path content = tmp.path() / "site" / "content";
  std::unique_ptr<DataServer> server;
  int port = 0;

  void SetUp() override {
    write_file(content / "data/tolvaren/cuc-01.enc", "BOOK-GAME-ONE");
    write_file(content / "data/quat-trung-bi/quyen-5-6/cuc-123.enc", "QTB");
    write_file(content / "data/tolvaren/comments.zh-Hant.enc", "COMMENTS");
    write_file(content / "data/voded/thuan-phao/s03/bai-007.enc", "OPENING");
    write_file(content / "tts/tolvaren/vi/cuc-01/abc123.wav", "RIFF-WAV");
    write_file(content / "tts/ui/vi/deadbeef.wav", "RIFF-UI");
    write_file(content / "tts/ui/vi/empty.wav", "");
    write_file(content / "xiangqi-recognition/nano_v3-0319.onnx", "ONNX");
    // The files that must never be served lie beside the content folder, not in it. Both hold the
    // word SECRET, so one search of a response body finds either.
    write_file(tmp.path() / "site" / "secret.txt", "SECRET");
    write_file(tmp.path() / "outside" / "cuc-01.enc", "SECRET-DIR");
    // A link target counts from the link's own folder: three steps up from content/data/tolvaren
    // is site, where secret.txt lies.
    fs::create_symlink("../../../secret.txt", content / "data/tolvaren/cuc-02.enc");      // leads out
    fs::create_symlink("cuc-01.enc", content / "data/tolvaren/cuc-03.enc");               // stays in
    fs::create_directories(content / "data/leak");
    fs::create_symlink(tmp.path() / "outside", content / "data/leak/out");                // folder out
    // A folder named like a game file passes the path pattern and can be opened, so it exercises
    // the regular-file check in serve_file.
    fs::create_directories(content / "data/tolvaren/cuc-04.enc");                          // a folder

    ServerConfig c;
    // Port 0 lets the system pick a free port, so the fixture does not depend on a fixed one being
    // unused.
    c.port = 0;
    c.content_dir = content;
    c.certificate_file = pki.cert_file;
    c.key_file = pki.key_file;
    c.allowed_origins = {"brenquist://app"};
    server = std::make_unique<DataServer>(c);
    port = server->start_background();
  }

  // Puts the target into the request line exactly as given, so dot segments, backslashes and
  // percent codes are not tidied up on the way. Each header in extra must end with its own CRLF,
  // because the blank line that closes the head is added right after it.
  RawResponse raw(const std::string& method, const std::string& target, const std::string& extra = "") {
    return raw_https_request(port, pki.ca_file,
                             method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" +
                                 extra + "\r\n");
  }
};

TEST_F(DataServerTest, ServesTheKnownPathsAndIgnoresTheQuery) {
  const std::pair<const char*, const char*> cases[] = {
      {"/data/tolvaren/cuc-01.enc?v=3", "BOOK-GAME-ONE"},
      {"/data/tolvaren/cuc-01.enc", "BOOK-GAME-ONE"},
      {"/data/quat-trung-bi/quyen-5-6/cuc-123.enc?v=1", "QTB"},
      {"/data/tolvaren/comments.zh-Hant.enc?v=2", "COMMENTS"},
      {"/data/voded/thuan-phao/s03/bai-007.enc?v=9", "OPENING"},
      {"/tts/tolvaren/vi/cuc-01/abc123.wav?v=1", "RIFF-WAV"},
      {"/tts/ui/vi/deadbeef.wav?v=3", "RIFF-UI"},
      {"/tts/ui/vi/empty.wav", ""},
      {"/xiangqi-recognition/nano_v3-0319.onnx", "ONNX"},
      {"/data/tolvaren/cuc-03.enc", "BOOK-GAME-ONE"},  // a link that stays inside the folder
  };
  for (const auto& [target, body] : cases) {
    auto r = raw("GET", target);
    EXPECT_EQ(r.status, 200) << target;
    EXPECT_EQ(r.body, body) << target;
    // The empty file matters here: it takes the branch of serve_file without a content provider
    // and must still announce a length of 0.
    EXPECT_EQ(r.header("Content-Length"), std::to_string(std::string(body).size())) << target;
  }
  EXPECT_EQ(raw("GET", "/tts/ui/vi/deadbeef.wav").header("Content-Type"), "audio/wav");
}

TEST_F(DataServerTest, PathTraversalTable) {
  // The entries stop at different stages. Encoded slashes, dots and NULs fail on the raw target;
  // wrong shapes such as cuc-1.enc fail the pattern; cuc-02.enc and the path through leak/out fit
  // the pattern but resolve outside the root; cuc-99.enc has the right form but no file to
  // resolve.
  const char* targets[] = {
      "/data/../secret.txt",
      "/data/tolvaren/../../secret.txt",
      "/data/tolvaren/../../../site/secret.txt",
      "/data/%2e%2e/secret.txt",
      "/data/tolvaren/%2E%2E/%2E%2E/secret.txt",
      "/data/tolvaren%2f..%2f..%2fsecret.txt",
      "/data/tolvaren%2Fcuc-01.enc",        // an encoded slash, even toward a real file
      "/data/tolvaren%5ccuc-01.enc",
      "/data/tolvaren\\cuc-01.enc",
      "/data\\..\\secret.txt",
      "/data/tolvaren/cuc-01.enc%00.txt",
      "/data/tolvaren/cuc-02.enc",          // a link that leads out
      "/data/leak/out/cuc-01.enc",          // through a linked folder
      "/data/tolvaren/cuc-04.enc",          // a folder, not a file
      "//etc/passwd",
      "/etc/passwd",
      "/secret.txt",
      "/data/tolvaren/.cuc-01.enc",
      "/data/./tolvaren/cuc-01.enc",
      "/data/tolvaren/cuc-01.enc/..",
      "/data/tolvaren/cuc-01.enc.bak",
      "/data/tolvaren/cuc-1.enc",           // not the padded form
      "/data/tolvaren/cuc-99.enc",          // the right form, but missing
      "/pikafish/desktop/pikafish.nnue",    // missing here
      "/",
  };
  for (const char* target : targets) {
    auto r = raw("GET", target);
    // Either status counts as a refusal, since the HTTP library may reject a malformed target with
    // 400 before the server's own handlers answer 404. The body checks then make sure that no file
    // content came along.
    EXPECT_TRUE(r.status == 404 || r.status == 400) << "[" << target << "] -> " << r.status;
    EXPECT_EQ(r.body.find("SECRET"), std::string::npos) << target;
    EXPECT_EQ(r.body.find("BOOK-GAME-ONE"), std::string::npos) << target;
  }
}

// Calls content_path_for directly, so the shape rules are checked without the HTTP library or the
// file system in between. None of the accepted paths has to exist.
TEST_F(DataServerTest, ContentPathRulesOnTheirOwn) {
  EXPECT_EQ(content_path_for("/data/tolvaren/cuc-07.enc"), fs::path("data/tolvaren/cuc-07.enc"));
  // Two folders and a four-digit number are both allowed: the pattern sets a minimum of three
  // digits for bai, not a maximum.
  EXPECT_EQ(content_path_for("/data/sat-pha/tap-1/bai-1000.enc"), fs::path("data/sat-pha/tap-1/bai-1000.enc"));
  EXPECT_FALSE(content_path_for("/data/a/b/c/cuc-07.enc"));
  // The explicit length of 26 counts the 25 visible characters plus the NUL; without it the string
  // would end before the NUL and the path would be accepted.
  EXPECT_FALSE(content_path_for(std::string("/data/tolvaren/cuc-07.enc\0", 26)));
  // The two escaped bytes are one accented letter in UTF-8. Bytes from 0x80 up are refused before
  // the pattern is tried.
  EXPECT_FALSE(content_path_for("/data/tolv\xC3\xA0ren/cuc-07.enc"));
  EXPECT_FALSE(content_path_for("/data/../cuc-07.enc"));
  EXPECT_FALSE(content_path_for("/xiangqi-recognition/other.onnx"));
}

TEST_F(DataServerTest, HeadGivesTheLengthWithoutABody) {
  auto r = raw("HEAD", "/data/tolvaren/cuc-01.enc?v=1");
  EXPECT_EQ(r.status, 200);
  // 13 is the length of BOOK-GAME-ONE, the same value a GET of this file announces.
  EXPECT_EQ(r.header("Content-Length"), "13");
  EXPECT_TRUE(r.body.empty());
  EXPECT_EQ(raw("HEAD", "/data/tolvaren/cuc-99.enc").status, 404);
}

TEST_F(DataServerTest, OtherMethodsAre405) {
  for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
    // The explicit zero length tells the server that no body follows, so it need not wait for one
    // with methods such as POST.
    auto r = raw(method, "/data/tolvaren/cuc-01.enc", "Content-Length: 0\r\n");
    EXPECT_EQ(r.status, 405) << method;
    EXPECT_EQ(r.header("Allow"), "GET, HEAD") << method;
    EXPECT_EQ(r.body.find("BOOK-GAME-ONE"), std::string::npos);
  }
}

TEST_F(DataServerTest, CorsForTheAllowedOriginOnly) {
  auto allowed = raw("GET", "/data/tolvaren/cuc-01.enc", "Origin: brenquist://app\r\n");
  EXPECT_EQ(allowed.header("Access-Control-Allow-Origin"), "brenquist://app");
  auto missing = raw("GET", "/data/tolvaren/cuc-99.enc", "Origin: brenquist://app\r\n");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.header("Access-Control-Allow-Origin"), "brenquist://app") << "the web view must see the 404";
  // An origin that is not on the list still gets the file with status 200. Only the header is left
  // out, and it is the browser that then keeps the page from reading the answer.
  auto other = raw("GET", "/data/tolvaren/cuc-01.enc", "Origin: https://evil.example\r\n");
  EXPECT_EQ(other.status, 200);
  EXPECT_EQ(other.header("Access-Control-Allow-Origin"), "");
  EXPECT_EQ(raw("GET", "/data/tolvaren/cuc-01.enc").header("Access-Control-Allow-Origin"), "");
}

TEST(DataServerConfig, LoadsRelativePathsFromTheFilesFolder) {
  TempDir tmp;
  write_file(tmp.path() / "conf/server.json",
             R"({"listenAddress":"127.0.0.1","port":9443,"contentDir":"../content","certificateFile":"c.pem",)"
             R"("keyFile":"/abs/k.pem","allowedOrigins":["brenquist://app"]})");
  auto c = load_config(tmp.path() / "conf/server.json");
  EXPECT_EQ(c.port, 9443);
  // The paths are compared as written, part by part, so the expected value keeps the ".." that
  // load_config leaves in place.
  EXPECT_EQ(c.content_dir, tmp.path() / "conf" / "../content");
  EXPECT_EQ(c.certificate_file, tmp.path() / "conf" / "c.pem");
  EXPECT_EQ(c.key_file, fs::path("/abs/k.pem"));
  EXPECT_EQ(c.allowed_origins, std::vector<std::string>{"brenquist://app"});
  // This is valid JSON with a valid port, so it fails only at the first required path, contentDir.
  // The file none.json fails earlier, when it cannot be opened.
  write_file(tmp.path() / "bad.json", R"({"port": 1})");
  EXPECT_THROW(load_config(tmp.path() / "bad.json"), std::runtime_error);
  EXPECT_THROW(load_config(tmp.path() / "none.json"), std::runtime_error);
}

TEST_F(DataServerTest, FiftyMegabytesStreamFromDiskWithoutGrowingTheServer) {
  // 50 times 2^20 is 52428800 bytes, written below as 50 blocks of 1 MiB.
  constexpr std::size_t kSize = 50u << 20;
  const fs::path big = content / "pikafish/desktop/pikafish.nnue";
  fs::create_directories(big.parent_path());
  {
    // The inner scope closes the stream, so the whole file is on disk before the request is made.
    std::ofstream out(big, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (std::size_t b = 0; b < kSize / block.size(); ++b) {
      // Marks one byte in every 4096 and leaves the rest zero. Each block rewrites the same 256
      // positions, so no mark of the previous block remains; in block 3 the byte at 8192 is 3 + 2
      // = 5.
      for (std::size_t i = 0; i < block.size(); i += 4096) block[i] = static_cast<char>(b + i / 4096);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  // The client has to accept the test certificate, so the test authority becomes its root, and
  // localhost with the chosen port is mapped to 127.0.0.1.
  cdn::NetConfig net;
  net.allowed_hosts = {"localhost"};
  net.builtin_roots_pem = pki.ca_pem;
  net.resolve = {"localhost:" + std::to_string(port) + ":127.0.0.1"};
  cdn::set_net_config_for_tests(net);
  auto client = cdn::HttpsClient::make(120);
  ASSERT_TRUE(client.ok()) << client.error();

  // Read after the file is written and the client exists, so the difference measured later covers
  // the transfer and not the preparation.
  const std::size_t before = cdn::testing::peak_resident_bytes();
  std::optional<std::uint64_t> announced;
  std::uint64_t received = 0, checksum = 0, expected_checksum = 0;
  // Repeats the marking formula with the same wrap to one byte: 49 + 255 = 304 counts as 48. Each
  // block holds every value from 0 to 255 once, which adds up to 32640, so 50 blocks give 1632000.
  for (std::size_t b = 0; b < kSize / (1 << 20); ++b)
    for (std::size_t i = 0; i < (1u << 20); i += 4096) expected_checksum += static_cast<unsigned char>(b + i / 4096);
  auto out = client->get(
      "https://localhost:" + std::to_string(port) + "/pikafish/desktop/pikafish.nnue", {},
      [&](long, std::optional<std::uint64_t> len) {
        announced = len;
        return true;
      },
      [&](const char* d, std::size_t n) {
        // The bytes are added up and dropped. Collecting them here would itself raise the peak
        // that the test measures.
        for (std::size_t i = 0; i < n; ++i) checksum += static_cast<unsigned char>(d[i]);
        received += n;
        return true;
      });
  const std::size_t after = cdn::testing::peak_resident_bytes();
  ASSERT_TRUE(out.ok()) << out.cause;
  EXPECT_EQ(announced, std::optional<std::uint64_t>(kSize));
  EXPECT_EQ(received, kSize);
  EXPECT_EQ(checksum, expected_checksum);
  // Server and client share this process; neither may hold the file: the peak grows far less than 50 MB.
  EXPECT_LT(after - before, 16u << 20) << "peak resident size grew by " << (after - before) / 1024 << " KiB";
}

}  // namespace
}  // namespace brenquist::server
