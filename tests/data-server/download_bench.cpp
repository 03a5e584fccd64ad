// Figures for the download path: a body streamed from the data server over loopback TLS into the host's
// client (nginx with the generated configuration), and the blob store's chunk read-out (Base64 of 49,152-byte chunks).
//   <build>/bin/download_bench
#include <benchmark/benchmark.h>

#include <fstream>

#include "cdn/blobs.h"
#include "cdn/https_client.h"
#include "cdn/testing/tls_test_server.h"
#include "nginx_server.h"

namespace {

namespace fs = std::filesystem;
using namespace brenquist;

// Holds what the download benchmark needs: the content files, the certificates, a running server
// and a client configuration that points at it. Member order matters: pki is built from tmp's
// path, and srv is destroyed before the folder it serves from.
struct Site {
  cdn::testing::TempDir tmp;
  cdn::testing::TestPki pki = cdn::testing::TestPki::make(tmp.path() / "pki");
  std::unique_ptr<data_server_testing::NginxServer> srv;
  int port = 0;

  Site() {
    // Writes bai-101.enc with 1 MiB and bai-116.enc with 16 MiB; the benchmark rebuilds these
    // names from its argument.
    for (std::size_t mb : {1u, 16u}) {
      fs::path p = tmp.path() / "content" / "data" / "bench" / ("bai-" + std::to_string(100 + mb) + ".enc");
      fs::create_directories(p.parent_path());
      std::ofstream out(p, std::ios::binary);
      std::string block(1 << 20, 'x');
      for (std::size_t i = 0; i < mb; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    srv = std::make_unique<data_server_testing::NginxServer>(data_server_testing::NginxOptions{
        .content = tmp.path() / "content",
        .cert_file = pki.cert_file,
        .key_file = pki.key_file,
        .run_dir = tmp.path() / "run",
        .workers = "2"});
    // The port is known only once the server object exists, and the resolve entry below needs it,
    // so the client configuration comes last.
    port = srv->port();
    cdn::NetConfig net;
    net.allowed_hosts = {"localhost"};
    net.builtin_roots_pem = pki.ca_pem;
    net.system_roots_file = cdn::shipped_net_config().system_roots_file;  // the real trust blob's size
    net.resolve = {"localhost:" + std::to_string(port) + ":127.0.0.1"};
    cdn::set_net_config_for_tests(net);
  }
};

// Built on the first call and then shared, so the files are written and the server is started
// once. The download benchmark makes that call before its timed loop.
Site& site() {
  static Site s;
  return s;
}

void BM_DownloadLoopbackTls(benchmark::State& state) {
  const auto mb = static_cast<std::size_t>(state.range(0));
  const std::string url =
      "https://localhost:" + std::to_string(site().port) + "/data/bench/bai-" + std::to_string(100 + mb) + ".enc";
  for (auto _ : state) {
    // A new client for each iteration, so its construction is part of the measured time.
    auto client = cdn::https_client(60);
    std::size_t got = 0;
    auto out = client->get(url, {}, nullptr, [&](const char*, std::size_t n) {
      got += n;
      return true;
    });
    if (!out.ok() || got != (mb << 20)) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (mb << 20)));
}
// Each argument needs a file of that many MiB written by Site.
BENCHMARK(BM_DownloadLoopbackTls)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_ClientBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(cdn::https_client(20));
}
BENCHMARK(BM_ClientBuild)->Unit(benchmark::kMicrosecond);

void BM_ReadBlobInChunks(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  cdn::CdnBlobs store;
  for (auto _ : state) {
    // Filling and inserting the blob stays outside the measured time; only the chunk reads count.
    state.PauseTiming();
    auto id = *store.insert(std::vector<std::uint8_t>(size, 7));
    state.ResumeTiming();
    for (std::uint64_t offset = 0; offset < size; offset += cdn::CdnBlobs::kChunkBytes)
      benchmark::DoNotOptimize(store.read_chunk(id, offset));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
// One blob of exactly one chunk, and one of 1,048,576 bytes, read in 22 calls: 21 full chunks and
// a last one of 16,384 bytes.
BENCHMARK(BM_ReadBlobInChunks)->Arg(49152)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
