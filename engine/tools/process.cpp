/*
 * Runs a program with its standard input, output and error joined to pipes and talks to it line by
 * line. Output passes through fill, which waits a bounded time and appends raw bytes to a buffer;
 * readLine cuts lines from that buffer, and readUntil and drain are built on readLine. Standard
 * error has its own buffer, filled only when readStderr is called. waitExit records in exited_
 * that the child was reaped, and the destructor relies on that flag.
 */
#include "process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

ChildProcess::ChildProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd) {
  int inPipe[2], outPipe[2], errPipe[2];
  // Close-on-exec, so that other children never hold these pipes open.
  if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // The copies made by dup2 lose the close-on-exec flag, so 0, 1 and 2 survive execv.
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the parent's copied stdio buffers and exit
    // handlers; waitExit then reports exit code 127.
    _exit(127);
  }
  // The parent must drop the child's ends: while it held a write end itself, end of file would
  // never show on the output pipes.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  in_ = inPipe[1];
  out_ = outPipe[0];
  err_ = errPipe[0];
  fcntl(out_, F_SETFL, O_NONBLOCK);
  fcntl(err_, F_SETFL, O_NONBLOCK);
  // Applies to the whole process: writing to a dead child now fails with EPIPE, which makes send
  // return, instead of killing the caller.
  signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
  if (in_ >= 0) close(in_);
  // A child already reaped by waitExit is skipped, since its pid may belong to another process by
  // now.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

void ChildProcess::send(const std::string& line) {
  if (in_ < 0) return;
  std::string data = line + "\n";
  const char* p = data.data();
  size_t left = data.size();
  // write may take only part of the data, so the loop goes on from where it stopped.
  while (left > 0) {
    ssize_t n = write(in_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= size_t(n);
  }
}

void ChildProcess::closeInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool ChildProcess::fill(int fd, std::string& buf, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r = poll(&p, 1, timeoutMs);
  if (r <= 0) return false;
  char tmp[65536];
  ssize_t n = read(fd, tmp, sizeof tmp);
  if (n <= 0) return false;
  buf.append(tmp, size_t(n));
  return true;
}

std::optional<std::string> ChildProcess::readLine(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // The buffer is searched before the clock is read, so a line already received is returned even
    // with a time-out of 0.
    size_t nl = outBuf_.find('\n');
    if (nl != std::string::npos) {
      std::string line = outBuf_.substr(0, nl);
      outBuf_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return std::nullopt;
    if (!fill(out_, outBuf_, left)) {
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      // End of file or an interrupted poll: wait a little so a closed pipe does not spin.
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) && !(p.revents & POLLIN)) return std::nullopt;
    }
  }
}

std::vector<std::string> ChildProcess::readUntil(const std::string& prefix, int timeoutMs, bool* found) {
  std::vector<std::string> lines;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  if (found) *found = false;
  while (true) {
    // Each readLine gets only the time that is left, so the limit covers the whole call, not each
    // line.
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return lines;
    auto line = readLine(left);
    if (!line) return lines;
    lines.push_back(*line);
    if (line->rfind(prefix, 0) == 0) {
      if (found) *found = true;
      return lines;
    }
  }
}

std::vector<std::string> ChildProcess::drain(int quietMs) {
  std::vector<std::string> lines;
  while (auto line = readLine(quietMs)) lines.push_back(*line);
  return lines;
}

std::string ChildProcess::readStderr() {
  while (fill(err_, errBuf_, 0)) {
  }
  // errBuf_ is not cleared, so each call returns everything collected since the start.
  return errBuf_;
}

bool ChildProcess::waitExit(int timeoutMs, int* status) {
  if (exited_) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      if (status) *status = st;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(2000);
  }
}
