// Writes the engine's parameter file ("pikafish.nnue") from the built-in parameters, and
// optionally its manifest {"size": <bytes>, "sha256": "<hex>"}.
//   xq_make_params <output.nnue> [<output.json>]
#include <cstdio>
#include <fstream>
#include <string>

#include "eval.h"
#include "sha256.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xq_make_params <output.nnue> [<output.json>]\n");
    return 2;
  }
  std::vector<uint8_t> bytes = xq::encodeParams(xq::defaultParams());
  {
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      return 1;
    }
  }
  std::string json = "{\"size\": " + std::to_string(bytes.size()) + ", \"sha256\": \"" + xq::sha256Hex(bytes) + "\"}\n";
  if (argc >= 3) {
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << json;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
  }
  std::fputs(json.c_str(), stdout);
  return 0;
}
