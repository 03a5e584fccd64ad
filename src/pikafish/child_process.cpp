/*
 * Starts a child process on three pipes, feeds its input and sees it through to its end. Spawning
 * leaves the host's pipe ends and, where the kernel offers one, a process descriptor in the
 * object; the waiting and killing methods use that descriptor and fall back to the process id.
 * They share one flag under a mutex that records the reaping, after which no signal is sent.
 * Writes have a separate mutex, so a blocked write does not hold up a kill.
 */
#include "pikafish/child_process.h"

#include "lib/durable_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

extern char** environ;

namespace brenquist::pikafish {

namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  return -1;
}

}  // namespace

std::string os_error_text(int err) { return durable_file::os_error(err); }

void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGPIPE, &sa, nullptr);
  });
}

std::unique_ptr<ChildProcess> ChildProcess::spawn(const std::filesystem::path& exe,
                                                  const std::optional<std::filesystem::path>& cwd,
                                                  std::string* error) {
  ignore_sigpipe_once();
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  // Works after a failure at any step, since descriptors not yet opened are still -1 and are
  // skipped. The code comes in by value, so the closes cannot overwrite it.
  auto fail = [&](int code) {
    for (int* p : {in, out, err}) {
      close_fd(p[0]);
      close_fd(p[1]);
    }
    if (error) *error = os_error_text(code);
    return nullptr;
  };
  // Close-on-exec keeps these ends out of other programs the host starts at the same time; a stray
  // copy of a write end would hold back end of file.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return fail(errno);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (cwd) posix_spawn_file_actions_addchdir_np(&actions, cwd->c_str());
  // Must follow the dup2 actions, which still need the original pipe descriptors.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t empty, defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so the host's SIGPIPE setting would otherwise
  // pass to the child.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string exe_text = exe.string();
  char* argv[] = {exe_text.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, exe_text.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error code directly, so errno is not used here.
  if (rc != 0) return fail(rc);

  std::unique_ptr<ChildProcess> child(new ChildProcess());
  child->pid_ = pid;
  // The child is ours and unreaped, so its id cannot have been reused yet.
  child->pidfd_ = open_pidfd(pid);
  // While the host kept out[1] or err[1] open, its readers would never see end of file.
  close_fd(in[0]);
  close_fd(out[1]);
  close_fd(err[1]);
  child->stdin_fd_ = in[1];
  child->stdout_fd_ = out[0];
  child->stderr_fd_ = err[0];
  return child;
}

ChildProcess::~ChildProcess() {
  close_fd(stdin_fd_);
  close_fd(stdout_fd_);
  close_fd(stderr_fd_);
  close_fd(pidfd_);
}

std::string ChildProcess::write_all(std::string_view bytes) {
  std::lock_guard lock(write_mutex_);
  if (stdin_fd_ < 0) return os_error_text(EBADF);
  std::size_t done = 0;
  // A pipe may take only part: if 4 of 10 bytes go out, the next round writes the remaining 6 from
  // offset 4.
  while (done < bytes.size()) {
    ssize_t n = ::write(stdin_fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error_text(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return "";
}

int ChildProcess::take_stdout() {
  int fd = stdout_fd_;
  stdout_fd_ = -1;
  return fd;
}

int ChildProcess::take_stderr() {
  int fd = stderr_fd_;
  stderr_fd_ = -1;
  return fd;
}

// The caller must hold mutex_. Without blocking, waitid also returns 0 for a running child and
// leaves si_pid at 0, which is why info is cleared before each try.
bool ChildProcess::try_reap_locked(bool block) {
  if (reaped_) return true;
  siginfo_t info{};
  int rc;
  do {
    info = {};
    rc = pidfd_ >= 0 ? ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_), &info,
                                WEXITED | (block ? 0 : WNOHANG))
                     : ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | (block ? 0 : WNOHANG));
  } while (rc != 0 && errno == EINTR);
  if (rc == 0 && info.si_pid != 0) reaped_ = true;
  if (rc != 0 && errno == ECHILD) reaped_ = true;  // nothing left to wait for: never signal that id again
  return reaped_;
}

bool ChildProcess::reaped() const {
  std::lock_guard lock(mutex_);
  return reaped_;
}

bool ChildProcess::wait_exit_for(int timeout_ms) {
  {
    std::lock_guard lock(mutex_);
    if (reaped_) return true;
  }
  if (pidfd_ >= 0) {
    pollfd p{pidfd_, POLLIN, 0};
    int rc;
    do rc = ::poll(&p, 1, timeout_ms);
    while (rc < 0 && errno == EINTR);
    return rc > 0;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (reaped_) return true;
      siginfo_t info{};
      // WNOWAIT leaves the exit status uncollected, so the id stays reserved until try_reap_locked
      // collects it.
      if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
        return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::wait_and_reap() {
  if (pidfd_ >= 0) {
    // The long wait happens without the mutex; holding it here would lock out the kill_and_reap
    // call that may be needed to end the process.
    wait_exit_for(-1);
    std::lock_guard lock(mutex_);
    try_reap_locked(true);
    return;
  }
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (try_reap_locked(false)) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ChildProcess::kill_and_reap() {
  // Holding the mutex across the check and the signal keeps another thread from reaping in
  // between, which matters most when signalling by plain id.
  std::lock_guard lock(mutex_);
  if (reaped_) return;
#ifdef SYS_pidfd_send_signal
  if (pidfd_ >= 0)
    ::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
  else
#endif
    ::kill(pid_, SIGKILL);
  try_reap_locked(true);
}

}  // namespace brenquist::pikafish
