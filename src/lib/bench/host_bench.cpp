// Figures for the host's hot paths: serving a built-in asset (Brotli decompression per request) and the
// dispatcher's round trip for an async command.
#include <benchmark/benchmark.h>

#include <random>

#include "lib/assets.h"
#include "lib/dispatcher.h"
#include "lib/pools.h"
#include "lib/test_support.h"

namespace brenquist {
namespace {

// A script-like text: repeated identifiers with some noise, so it compresses like minified code.
std::string script_like(std::size_t size) {
  // The fixed seed gives the same text on each run, so the figures of different runs can be
  // compared.
  std::mt19937 rng(7);
  const char* words[] = {"function", "return", "const", "this.state", "props", "=>", "{", "}", "(", ")", ";",
                         "useEffect", "children", "null", "undefined", "Promise"};
  std::string out;
  while (out.size() < size) {
    // The modulus must equal the number of words in the array, which is 16.
    out += words[rng() % 16];
    out += static_cast<char>('a' + rng() % 26);
  }
  // The last word may overshoot, so the text is cut to the exact size.
  out.resize(size);
  return out;
}

void BM_ServeAsset(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  // Packing happens before the timed loop, so only lookup and decompression are measured.
  auto table = AssetTable::from_owned_blob(pack_assets({{"/index.html", "<p/>"}, {"/assets/entry.js", script_like(size)}}));
  for (auto _ : state) {
    auto served = table.serve("/assets/entry.js");
    benchmark::DoNotOptimize(served->body.data());
  }
  // Counts decompressed bytes; the counter below gives the compressed size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["compressed_bytes"] = static_cast<double>(table.find("/assets/entry.js")->size);
}
// The sizes are 64 KiB, 1 MiB and 4400 KiB of script.
BENCHMARK(BM_ServeAsset)->Arg(64 << 10)->Arg(1 << 20)->Arg(4400 << 10)->Unit(benchmark::kMillisecond);

void BM_AsyncDispatchRoundTrip(benchmark::State& state) {
  // The context holds raw pointers to these locals. They are declared before the dispatcher and so
  // are destroyed after it.
  ThreadPool workers("bench-worker", 8), blocking("bench-blocking", 8);
  struct Main : MainThread {
    // Runs the posted function at once on the calling thread, so no event loop is needed.
    void post(std::function<void()> fn) override { fn(); }
  } main;
  testing::RecordingEvents events;
  ManagedState managed;
  HostContext ctx;
  ctx.workers = &workers;
  ctx.blocking = &blocking;
  ctx.main = &main;
  ctx.events = &events;
  ctx.state = &managed;
  Dispatcher dispatcher(ctx);
  // The body only echoes its argument, which leaves the dispatch itself as the main cost.
  dispatcher.set_body("kv_get", [](const json& args, HostContext&) { return Reply::of(args.at("key")); });
  const json args = {{"key", "theme-preference"}};
  // Waits for each reply before the next call, so this measures latency with a single call in
  // flight.
  for (auto _ : state) {
    std::promise<void> done;
    dispatcher.dispatch("kv_get", args, [&](Reply) { done.set_value(); });
    done.get_future().wait();
  }
}
BENCHMARK(BM_AsyncDispatchRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brenquist

BENCHMARK_MAIN();
