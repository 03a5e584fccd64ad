// recognition-demo <folder>: writes the stand-in recognition models under their real names and sizes
// and the board photo they read (demo-board.png), for a local data server and the end-to-end checks.
#include <cstdio>
#include <exception>

#include "recognition/demo/demo_set.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  try {
    brenquist::recognition::demo::write_demo_set(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "recognition-demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
