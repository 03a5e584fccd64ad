// The engine's process: started by absolute path with three pipes, written to, killed and reaped through
// a process file descriptor, so that neither a kill nor a wait can reach another process that later gets
// the same id.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace brenquist::pikafish {

// "<strerror> (os error N)", the form of every operating-system failure text of this module.
std::string os_error_text(int err);

class ChildProcess {
 public:
  struct Spawned;

  // Starts `exe` with no arguments, in `cwd` when given (else in the host's working folder), with its
  // standard input, output and error on pipes. The child gets default signal handling and an empty
  // signal mask, and inherits no other descriptor of the host. Gives the process or the failure's text.
  static std::unique_ptr<ChildProcess> spawn(const std::filesystem::path& exe,
                                             const std::optional<std::filesystem::path>& cwd, std::string* error);

  ~ChildProcess();  // closes the descriptors it still holds; neither kills nor reaps
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Writes all of `bytes` to the standard input. "" on success, else the failure's text. A dead reader
  // gives "Broken pipe (os error 32)", never a signal.
  std::string write_all(std::string_view bytes);

  // Hands out the read ends of standard output and error (once; the caller closes them).
  int take_stdout();
  int take_stderr();

  // Waits up to `timeout_ms` for the process to end (without reaping it); true when it has ended.
  bool wait_exit_for(int timeout_ms);
  // Blocks until the process has ended, then reaps it.
  void wait_and_reap();
  // Kills the process unless it has been reaped already, and reaps it. Safe to call more than once and
  // from several threads.
  void kill_and_reap();
  bool reaped() const;

 private:
  ChildProcess() = default;
  bool try_reap_locked(bool block);

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  mutable std::mutex mutex_;  // guards reaping and killing
  bool reaped_ = false;
  std::mutex write_mutex_;
};

// Ignores SIGPIPE in this process (once), so that writing to an engine that has died gives an error
// instead of ending the host. Children get the default back at spawn.
void ignore_sigpipe_once();

}  // namespace brenquist::pikafish
