#include "nginx_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brenquist::data_server_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program to its end with its output in `log`; gives its exit status (-1 when it could not run).
int run(const std::vector<std::string>& argv, const fs::path& log) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Waits up to `limit` for the child to end; true when it did (and it is reaped).
bool reaped_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace

int free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

NginxServer::NginxServer(NginxOptions options) : options_(std::move(options)) {
  fs::create_directories(options_.run_dir / "logs");
  fs::create_directories(options_.run_dir / "temp");
  std::string why;
  // Another program may take the port between the probe and nginx's bind: try a few.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (try_start(free_loopback_port(), why)) return;
    if (why.find("Address already in use") == std::string::npos) break;
  }
  throw std::runtime_error("nginx did not start: " + why);
}

NginxServer::~NginxServer() { stop(); }

std::string NginxServer::error_log() const { return slurp(options_.run_dir / "logs" / "error.log"); }

bool NginxServer::try_start(int port, std::string& why) {
  const fs::path conf = config_file();
  const fs::path gen_log = options_.run_dir / "logs" / "generator.txt";
  const int rc = run({BQ_PYTHON, BQ_NGINX_CONF, "--profile", BQ_DEPLOY_PROFILE, "--content", options_.content.string(),
                      "--cert", options_.cert_file.string(), "--key", options_.key_file.string(), "--run-dir",
                      options_.run_dir.string(), "--listen", "127.0.0.1:" + std::to_string(port), "--workers",
                      options_.workers, "--out", conf.string()},
                     gen_log);
  if (rc != 0) {
    why = "the configuration generator failed: " + slurp(gen_log);
    return false;
  }
  fs::remove(options_.run_dir / "logs" / "error.log");
  const std::string prefix = options_.run_dir.string(), conf_s = conf.string(),
                    err_s = (options_.run_dir / "logs" / "error.log").string();
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    why = "fork failed";
    return false;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies takes its server with it
    if (::getppid() != parent) ::_exit(1);
    int fd = ::open((prefix + "/logs/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execl(BQ_NGINX, BQ_NGINX, "-p", prefix.c_str(), "-c", conf_s.c_str(), "-e", err_s.c_str(), "-g",
            "daemon off;", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end) {
    if (accepts(port)) {
      pid_ = pid;
      port_ = port;
      return true;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      why = error_log() + slurp(options_.run_dir / "logs" / "stderr.txt");
      return false;
    }
    std::this_thread::sleep_for(10ms);
  }
  ::kill(-pid, SIGKILL);
  reaped_within(pid, 5s);
  why = "no answer on port " + std::to_string(port) + "; " + error_log();
  return false;
}

void NginxServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGQUIT);
  if (!reaped_within(pid_, 10s)) {
    ::kill(pid_, SIGTERM);
    if (!reaped_within(pid_, 5s)) {
      ::kill(-pid_, SIGKILL);
      reaped_within(pid_, 5s);
    }
  }
  pid_ = -1;
}

}  // namespace brenquist::data_server_testing
