// Benchmark commands: they print figures and are never run as tests.
#pragma once

#include <string>
#include <vector>

namespace xq {

// The fixed suite of 40 positions: openings, middlegames and endgames.
const std::vector<std::string>& benchPositions();
int runBench(int argc, char** argv);
int runPerftSpeed(int argc, char** argv);
int runTimeToDepth(int argc, char** argv);

}  // namespace xq
