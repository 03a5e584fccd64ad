// The UCI front end: an input thread that acts on "stop", "quit" and "isready" at once, and a
// command thread that runs every other command in order.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "eval.h"
#include "position.h"
#include "search.h"
#include "timeman.h"

namespace xq {

inline constexpr const char* ENGINE_NAME = "Brenquist XQ 1.0";
inline constexpr const char* ENGINE_AUTHOR = "the Brenquist developers";
// Whether the network of the EvalFile evaluates by default (the EvalNetwork option).
inline constexpr bool DEFAULT_USE_NETWORK = true;
// The parameter file read when no EvalFile option came: beside the executable, else in the working folder.
inline constexpr const char* DEFAULT_EVAL_FILE = "pikafish.nnue";

class UciEngine {
 public:
  UciEngine();
  // Reads commands from standard input until "quit" or the end of input; returns the exit code.
  int run();
  // Runs one command on the calling thread (used by the command thread and by bench).
  void execute(const std::string& line);
  void print(const std::string& line);

 private:
  void setOption(const std::string& line);
  void setPosition(const std::string& line);
  void go(const std::string& line);
  void loadEvalFile(const std::string& path);
  void loadDefaultEvalFile();
  void commandLoop();

  std::mutex outMutex_;

  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  struct Command {
    std::string line;
    std::chrono::steady_clock::time_point received;
  };
  std::deque<Command> queue_;
  std::chrono::steady_clock::time_point received_{};  // when the command being run was read
  bool inputClosed_ = false;

  Evaluator evaluator_;
  Searcher searcher_;
  Position pos_;
  std::string positionError_;
  LagEstimate lag_;
  bool evalFileChosen_ = false;  // an EvalFile was set or the default one was looked for
};

int hardwareThreads();

}  // namespace xq
