// onnx-test-models <folder>: writes the small test models and the benchmark stand-ins into <folder>.
#include <cstdio>
#include <exception>

#include "test_models.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  try {
    brenquist::onnx_test_models::write_all(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "onnx-test-models: %s\n", e.what());
    return 1;
  }
  return 0;
}
