// A child process spoken to over pipes: the engine tests and the match tool drive engines with it.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
 public:
  // Runs exe with args, in the folder cwd when one is given (the caller's otherwise).
  explicit ChildProcess(const std::string& exe, const std::vector<std::string>& args = {}, const std::string& cwd = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void send(const std::string& line);
  void closeInput();
  // One line of standard output, or nothing when none came within timeoutMs.
  std::optional<std::string> readLine(int timeoutMs);
  // Reads lines until one starts with prefix (included in the result); *found tells whether it came.
  std::vector<std::string> readUntil(const std::string& prefix, int timeoutMs, bool* found = nullptr);
  // Every line that arrives within the quiet period (stops after quietMs without output).
  std::vector<std::string> drain(int quietMs);
  // What the process wrote to standard error so far (non-blocking).
  std::string readStderr();
  // Waits for the process to end; returns false on time-out.
  bool waitExit(int timeoutMs, int* status = nullptr);

 private:
  bool fill(int fd, std::string& buf, int timeoutMs);
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string outBuf_, errBuf_;
  bool exited_ = false;
};
