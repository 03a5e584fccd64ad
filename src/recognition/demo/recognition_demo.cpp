// recognition-demo <folder> [trained models folder]: writes the stand-in recognition models under their
// real names and sizes and the board photo they read (demo-board.png), for a local data server and the
// end-to-end checks. With a folder holding both trained models, those replace the stand-ins, padded to
// the same published sizes.
#include <cstdio>
#include <exception>

#include "recognition/demo/demo_set.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <output folder> [trained models folder]\n", argv[0]);
    return 2;
  }
  try {
    brenquist::recognition::demo::write_demo_set(argv[1]);
    if (argc == 3) brenquist::recognition::demo::place_trained_models(argv[2], argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "recognition-demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
