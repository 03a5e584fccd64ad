// Writes the engine's network file ("pikafish.nnue") from the built-in parameters and, when given,
// a network section (as written by tools/nnue/export.py), and optionally its manifest
// {"size": <bytes>, "sha256": "<hex>"}.
//   xq_make_params <output.nnue> [<output.json>] [--network <network section>]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eval.h"
#include "sha256.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string networkPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--network" && i + 1 < argc) networkPath = argv[++i];
    else args.push_back(a);
  }
  if (args.empty()) {
    std::fprintf(stderr, "usage: xq_make_params <output.nnue> [<output.json>] [--network <network section>]\n");
    return 2;
  }
  std::shared_ptr<xq::Network> network;
  if (!networkPath.empty()) {
    std::ifstream in(networkPath, std::ios::binary);
    std::vector<uint8_t> section((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!xq::decodeNetwork(section.data(), section.size(), &network, &error)) {
      std::fprintf(stderr, "%s: %s\n", networkPath.c_str(), error.c_str());
      return 1;
    }
  }
  std::vector<uint8_t> bytes = xq::encodeEvalFile(xq::defaultParams(), network.get());
  {
    std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", args[0].c_str());
      return 1;
    }
  }
  std::string json = "{\"size\": " + std::to_string(bytes.size()) + ", \"sha256\": \"" + xq::sha256Hex(bytes) + "\"}\n";
  if (args.size() >= 2) {
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out << json;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", args[1].c_str());
      return 1;
    }
  }
  std::fputs(json.c_str(), stdout);
  return 0;
}
