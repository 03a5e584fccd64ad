// The engine executable: a UCI engine on standard input and output, or, with a command-line
// argument, one of the benchmark commands ("bench", "perft", "ttd").
#include <cstdio>
#include <string>

#include "bench.h"
#include "uci.h"

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  if (argc >= 2) {
    std::string cmd = argv[1];
    if (cmd == "bench") return xq::runBench(argc - 2, argv + 2);
    if (cmd == "perft") return xq::runPerftSpeed(argc - 2, argv + 2);
    if (cmd == "ttd") return xq::runTimeToDepth(argc - 2, argv + 2);
    std::fprintf(stdout, "usage: pikafish [bench [depth] [evalfile] | perft <depth> [fen] | ttd [threads] [count] [evalfile]]\n");
    return 2;
  }
  xq::UciEngine engine;
  return engine.run();
}
