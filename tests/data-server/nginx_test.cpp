// The data server (nginx with the generated configuration): the shared table of URL cases, traversal
// refusals, methods, cross-origin reads and the preflight, caching headers, ranges, header limits, a FIFO
// at a served path, an empty and a large file.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <openssl/ssl.h>

#include "cdn/https_client.h"
#include "cdn/testing/tls_test_server.h"
#include "nginx_server.h"

namespace brenquist::data_server_testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using cdn::testing::TempDir;
using cdn::testing::TestPki;

json read_json(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string path_of(const std::string& url) { return url.substr(0, url.find('?')); }
std::string body_of_served(const std::string& url) { return "FILE " + path_of(url); }

struct Reply {
  int status = 0;  // 0: no parsable answer (refused, closed or timed out)
  std::string head, body;
  std::string header(const std::string& name) const {
    std::string lower_head = head, key = "\r\n" + name + ":";
    std::transform(lower_head.begin(), lower_head.end(), lower_head.begin(), ::tolower);
    std::transform(key.begin(), key.end(), key.begin(), ::tolower);
    auto at = lower_head.find(key);
    if (at == std::string::npos) return "";
    auto start = head.find_first_not_of(' ', at + key.size());
    return head.substr(start, head.find("\r\n", start) - start);
  }
};

// Sends `request` as written over TLS to 127.0.0.1:port and reads until the server closes; every socket
// operation gives up after 20 s, so a server that never answers shows as status 0, not as a stuck test.
Reply send_raw(int port, const fs::path& ca_file, const std::string& request) {
  Reply out;
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  if (SSL_CTX_load_verify_locations(ctx.get(), ca_file.c_str(), nullptr) != 1) return out;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval limit{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), &SSL_free);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return out;
  }
  SSL_set_fd(ssl.get(), fd);
  SSL_set_tlsext_host_name(ssl.get(), "localhost");
  SSL_set1_host(ssl.get(), "localhost");
  std::string all;
  if (SSL_connect(ssl.get()) == 1 &&
      SSL_write(ssl.get(), request.data(), static_cast<int>(request.size())) == static_cast<int>(request.size())) {
    char buf[65536];
    for (int n; (n = SSL_read(ssl.get(), buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  auto split = all.find("\r\n\r\n");
  out.head = all.substr(0, split);
  if (split != std::string::npos) out.body = all.substr(split + 4);
  if (out.head.rfind("HTTP/1.", 0) == 0 && out.head.size() >= 12) out.status = std::atoi(out.head.c_str() + 9);
  return out;
}

class NginxTest : public ::testing::Test {
 protected:
  static inline std::unique_ptr<TempDir> tmp;
  static inline std::unique_ptr<TestPki> pki;
  static inline std::unique_ptr<NginxServer> server;
  static inline json refused;                  // targets the server refuses
  static inline std::vector<std::string> served;  // requests it serves: the shared content paths and more
  static inline std::string allowed_origin;

  static fs::path content() { return tmp->path() / "site" / "content"; }

  static void SetUpTestSuite() {
    tmp = std::make_unique<TempDir>();
    pki = std::make_unique<TestPki>(TestPki::make(tmp->path() / "pki"));
    const json shared = read_json(BQ_CONTENT_PATHS), own = read_json(BQ_PATH_TABLE);
    for (const auto& table : {shared["cases"], own["served"]})
      for (const auto& c : table) served.push_back(c["request"]);
    refused = own["refused"];
    allowed_origin = read_json(BQ_DEPLOY_PROFILE)["dataServer"]["allowedOrigins"].at(0).get<std::string>();
    for (const auto& url : served) write_file(content() / path_of(url).substr(1), body_of_served(url));
    const fs::path books = content() / "data/tolvaren";
    write_file(tmp->path() / "site/secret.txt", "SECRET");
    write_file(tmp->path() / "outside/cuc-01.enc", "SECRET-DIR");
    fs::create_symlink("../../../secret.txt", books / "cuc-66.enc");  // leads out
    fs::create_symlink("cuc-01.enc", books / "cuc-67.enc");           // stays inside
    fs::create_directories(content() / "data/leak");
    fs::create_symlink(tmp->path() / "outside", content() / "data/leak/out");
    fs::create_directories(books / "cuc-68.enc");
    ASSERT_EQ(::mkfifo((books / "cuc-69.enc").c_str(), 0644), 0);
    write_file(content() / "tts/ui/vi/empty.wav", "");
    write_file(content() / "data/small/bai-001.enc", std::string(4096, 'x'));
    server = std::make_unique<NginxServer>(NginxOptions{
        .content = content(), .cert_file = pki->cert_file, .key_file = pki->key_file, .run_dir = tmp->path() / "run"});
  }

  static void TearDownTestSuite() {
    server.reset();
    pki.reset();
    tmp.reset();
  }

  static Reply request(const std::string& method, const std::string& target, const std::string& extra = "") {
    return send_raw(server->port(), pki->ca_file,
                    method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" + extra + "\r\n");
  }
};

TEST_F(NginxTest, ServesEveryUrlOfTheSharedTableWithTheQueryIgnored) {
  ASSERT_GT(served.size(), 10u);
  for (const auto& url : served) {
    const std::string body = body_of_served(url);
    auto get = request("GET", url);
    EXPECT_EQ(get.status, 200) << url;
    EXPECT_EQ(get.body, body) << url;
    EXPECT_EQ(get.header("Content-Length"), std::to_string(body.size())) << url;
    auto head = request("HEAD", url);
    EXPECT_EQ(head.status, 200) << url;
    EXPECT_EQ(head.header("Content-Length"), std::to_string(body.size())) << url;
    EXPECT_EQ(head.body, "") << url;
  }
  EXPECT_EQ(request("GET", "/tts/ui/vi/5e6f.wav?v=3").header("Content-Type"), "audio/wav");
  EXPECT_EQ(request("GET", "/data/tolvaren/cuc-07.enc?v=3").header("Content-Type"), "application/octet-stream");
  // Another query names another generation of the same file.
  EXPECT_EQ(request("GET", "/data/tolvaren/cuc-07.enc?v=4&x=../../secret.txt").body,
            body_of_served("/data/tolvaren/cuc-07.enc"));
}

TEST_F(NginxTest, RefusesEveryTargetOfTheSharedTable) {
  ASSERT_GT(refused.size(), 20u);
  for (const auto& c : refused) {
    const std::string target = c["target"];
    auto r = request("GET", target);
    const auto allowed = c["statuses"].get<std::vector<int>>();
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), r.status), allowed.end())
        << target << " (" << c["note"].get<std::string>() << ") answered " << r.status;
    EXPECT_EQ(r.body.find("SECRET"), std::string::npos) << target;
    EXPECT_EQ(r.body.find("FILE "), std::string::npos) << target;
  }
}

TEST_F(NginxTest, MissingFilesAre404ForHeadToo) {
  EXPECT_EQ(request("HEAD", "/data/tolvaren/cuc-99.enc").status, 404);
  EXPECT_EQ(request("HEAD", "/etc/passwd").status, 404);
}

TEST_F(NginxTest, OtherMethodsAre405) {
  for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "PROPFIND"}) {
    auto r = request(method, "/data/tolvaren/cuc-07.enc", "Content-Length: 0\r\n");
    EXPECT_EQ(r.status, 405) << method;
    EXPECT_EQ(r.header("Allow"), "GET, HEAD, OPTIONS") << method;
    EXPECT_EQ(r.body.find("FILE "), std::string::npos) << method;
  }
  EXPECT_EQ(request("TRACE", "/data/tolvaren/cuc-07.enc").status, 405);
  EXPECT_EQ(request("GET", "/data/tolvaren/cuc-07.enc").header("Allow"), "");
}

TEST_F(NginxTest, CrossOriginReadsForTheInterfacesOriginOnly) {
  struct Case {
    std::string method, target, origin;
    int status;
    bool allowed;
  };
  const std::string other = "https://evil.example";
  const Case cases[] = {
      {"GET", "/data/tolvaren/cuc-07.enc?v=3", allowed_origin, 200, true},
      {"HEAD", "/data/tolvaren/cuc-07.enc?v=3", allowed_origin, 200, true},
      {"GET", "/data/tolvaren/cuc-99.enc", allowed_origin, 404, true},  // the web view must see the 404
      {"GET", "/data/tolvaren/cuc-07.enc", other, 200, false},
      {"GET", "/data/tolvaren/cuc-07.enc", "", 200, false},
      {"OPTIONS", "/data/tolvaren/cuc-07.enc?v=3", allowed_origin, 204, true},
      {"OPTIONS", "/data/tolvaren/cuc-07.enc?v=3", other, 204, false},
      {"OPTIONS", "/etc/passwd", allowed_origin, 404, true},
  };
  for (const auto& c : cases) {
    std::string extra = c.origin.empty() ? "" : "Origin: " + c.origin + "\r\n";
    if (c.method == "OPTIONS") extra += "Access-Control-Request-Method: GET\r\n";
    auto r = request(c.method, c.target, extra);
    const std::string where = c.method + " " + c.target + " from " + c.origin;
    EXPECT_EQ(r.status, c.status) << where;
    EXPECT_EQ(r.header("Access-Control-Allow-Origin"), c.allowed ? c.origin : "") << where;
    EXPECT_EQ(r.header("Vary"), "Origin") << where;
    if (c.method == "OPTIONS" && c.status == 204) {
      EXPECT_EQ(r.header("Access-Control-Allow-Methods"), "GET, HEAD") << where;
      EXPECT_EQ(r.body, "") << where;
    }
  }
}

TEST_F(NginxTest, CachingFitsVersionedContent) {
  auto versioned = request("GET", "/data/tolvaren/cuc-07.enc?v=3");
  EXPECT_EQ(versioned.header("Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(request("GET", "/data/shi-qing-ya-qu/bai-001.enc?v=0").header("Cache-Control"),
            "public, max-age=31536000, immutable");
  EXPECT_EQ(request("GET", "/data/shi-qing-ya-qu/bai-001.enc?v=").header("Cache-Control"),
            "public, max-age=31536000, immutable");
  EXPECT_EQ(request("GET", "/data/tolvaren/cuc-01.enc").header("Cache-Control"), "no-cache");
  // Unversioned files (the network file, the models) revalidate.
  auto plain = request("GET", "/pikafish/desktop/pikafish.nnue");
  EXPECT_EQ(plain.header("Cache-Control"), "no-cache");
  ASSERT_NE(plain.header("ETag"), "");
  auto again = request("GET", "/pikafish/desktop/pikafish.nnue", "If-None-Match: " + plain.header("ETag") + "\r\n");
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  // A missing file may appear later: not stored.
  EXPECT_EQ(request("GET", "/data/tolvaren/cuc-99.enc?v=3").header("Cache-Control"), "no-store");
}

TEST_F(NginxTest, EmptyFileHasContentLengthZero) {
  auto r = request("GET", "/tts/ui/vi/empty.wav");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Content-Length"), "0");
  EXPECT_EQ(r.body, "");
}

TEST_F(NginxTest, RangesWithinNginxsOwnLimits) {
  const std::string small = "/data/small/bai-001.enc";
  auto one = request("GET", small, "Range: bytes=0-9\r\n");
  EXPECT_EQ(one.status, 206);
  EXPECT_EQ(one.body, std::string(10, 'x'));
  EXPECT_EQ(one.header("Content-Range"), "bytes 0-9/4096");
  auto past = request("GET", small, "Range: bytes=99999-\r\n");
  EXPECT_EQ(past.status, 416);
  EXPECT_EQ(past.body.find("xxxx"), std::string::npos);
  // More than one range: the whole file (no multipart answers).
  auto two = request("GET", small, "Range: bytes=0-0,2-2\r\n");
  EXPECT_EQ(two.status, 200);
  EXPECT_EQ(two.body.size(), 4096u);
  // Many overlapping ranges: the whole file once, never a body larger than the file.
  std::string many = "Range: bytes=0-4095";
  for (int i = 1; i < 700; ++i) many += "," + std::to_string(i) + "-4095";
  auto overlapping = request("GET", small, many + "\r\n");
  EXPECT_EQ(overlapping.status, 200);
  EXPECT_EQ(overlapping.header("Content-Length"), "4096");
  EXPECT_EQ(overlapping.body.size(), 4096u);
}

TEST_F(NginxTest, EndlessHeadersAreCutOff) {
  std::string flood;
  for (int i = 0; i < 64; ++i) flood += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
  auto r = request("GET", "/data/tolvaren/cuc-07.enc", flood);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.body.find("FILE "), std::string::npos);
  auto line = request("GET", "/data/tolvaren/cuc-07.enc?" + std::string(9000, 'q'));
  EXPECT_EQ(line.status, 414);
  EXPECT_EQ(request("GET", "/data/tolvaren/cuc-07.enc").status, 200) << "still serving";
}

TEST_F(NginxTest, FifoAtAServedPathNeverBlocksAWorker) {
  // One worker: if opening the FIFO blocked it, the normal request after them could not be answered and
  // would come back as status 0 (the client gives up after its socket time-out).
  const std::string fifo = "/data/tolvaren/cuc-69.enc";
  std::vector<std::future<Reply>> fifo_replies;
  for (int i = 0; i < 8; ++i) fifo_replies.push_back(std::async(std::launch::async, [&] { return request("GET", fifo); }));
  for (auto& f : fifo_replies) EXPECT_EQ(f.get().status, 404);
  EXPECT_EQ(request("GET", "/data/tolvaren/cuc-07.enc").status, 200);
  // Should a worker have blocked in open(), a writer lets it go so that the server can stop.
  int fd = ::open((content() / "data/tolvaren/cuc-69.enc").c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) {
    ADD_FAILURE() << "a reader held the FIFO open";
    ::close(fd);
  }
}

TEST_F(NginxTest, NetworkFileSizedBodyArrivesWholeThroughTheHostsClient) {
  constexpr std::uint64_t kSize = 50706378;  // the engine network file's length
  const fs::path big = content() / "pikafish/desktop/pikafish.nnue";
  {
    std::ofstream out(big, std::ios::binary | std::ios::trunc);
    std::string block(1 << 16, '\0');
    for (std::uint64_t written = 0; written < kSize;) {
      const auto n = std::min<std::uint64_t>(block.size(), kSize - written);
      block[0] = static_cast<char>(written >> 16);
      out.write(block.data(), static_cast<std::streamsize>(n));
      written += n;
    }
  }
  cdn::NetConfig net;
  net.allowed_hosts = {"localhost"};
  net.builtin_roots_pem = pki->ca_pem;
  net.resolve = {"localhost:" + std::to_string(server->port()) + ":127.0.0.1"};
  cdn::set_net_config_for_tests(net);
  auto client = cdn::HttpsClient::make(120);
  ASSERT_TRUE(client.ok()) << client.error();
  std::optional<std::uint64_t> announced;
  std::uint64_t received = 0, checksum = 0, expected = 0;
  for (std::uint64_t at = 0; at < kSize; at += 1 << 16) expected += static_cast<unsigned char>(at >> 16);
  auto out = client->get(
      server->origin() + "/pikafish/desktop/pikafish.nnue", {},
      [&](long, std::optional<std::uint64_t> len) {
        announced = len;
        return true;
      },
      [&](const char* d, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) checksum += static_cast<unsigned char>(d[i]);
        received += n;
        return true;
      });
  ASSERT_TRUE(out.ok()) << out.cause;
  EXPECT_EQ(announced, std::optional<std::uint64_t>(kSize));
  EXPECT_EQ(received, kSize);
  EXPECT_EQ(checksum, expected);
}

TEST_F(NginxTest, WorkersRunWithoutRootAndWriteOnlyUnderTheRunFolder) {
  const std::string conf = [] {
    std::ifstream in(server->config_file());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_NE(conf.find("listen 127.0.0.1:" + std::to_string(server->port()) + " ssl;"), std::string::npos);
  EXPECT_NE(conf.find("disable_symlinks on"), std::string::npos);
  EXPECT_TRUE(fs::exists(tmp->path() / "run/nginx.pid"));
  EXPECT_EQ(server->error_log().find("[emerg]"), std::string::npos) << server->error_log();
  // Every worker of the master runs under another user than root. A worker just forked still runs as
  // root until it drops its rights, so the check waits for the workers to settle (or for a deadline).
  const auto worker_uids = [] {
    std::vector<int> uids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream status(entry.path() / "status");
      std::string line, ppid, uid;
      while (std::getline(status, line)) {
        if (line.rfind("PPid:", 0) == 0) ppid = line.substr(5);
        if (line.rfind("Uid:", 0) == 0) uid = line.substr(4);
      }
      if (std::atoi(ppid.c_str()) == server->pid()) uids.push_back(std::atoi(uid.c_str()));
    }
    return uids;
  };
  const auto settled = [](const std::vector<int>& uids) {
    return uids.size() == 1 && std::ranges::none_of(uids, [](int uid) { return uid == 0; });
  };
  std::vector<int> uids = worker_uids();
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       !settled(uids) && std::chrono::steady_clock::now() < deadline; uids = worker_uids())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(uids.size(), 1u);
  for (int uid : uids) EXPECT_NE(uid, 0) << "a worker runs as root";
}

}  // namespace
}  // namespace brenquist::data_server_testing
