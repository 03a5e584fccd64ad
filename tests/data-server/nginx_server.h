// nginx as the data server in tests and benchmarks: a configuration written by deploy/nginx-conf.py into a
// run folder of the caller's, on a free loopback port, in the foreground as a child of this process; it is
// stopped and reaped at destruction, and it stops by itself when this process dies.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace brenquist::data_server_testing {

struct NginxOptions {
  std::filesystem::path content;   // the folder served
  std::filesystem::path cert_file, key_file;
  std::filesystem::path run_dir;   // configuration, pid file, logs and temporary files
  std::string workers = "1";
};

class NginxServer {
 public:
  // Starts nginx and waits until it accepts connections; throws std::runtime_error with the cause (the
  // generator's message or nginx's error log) when it cannot.
  explicit NginxServer(NginxOptions options);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "https://localhost:" + std::to_string(port_); }
  pid_t pid() const { return pid_; }
  std::filesystem::path config_file() const { return options_.run_dir / "nginx.conf"; }
  std::string error_log() const;
  // Graceful stop (open requests finish), then a fast one, then a kill of its process group.
  void stop();

 private:
  bool try_start(int port, std::string& why);
  NginxOptions options_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A loopback TCP port that was free a moment ago.
int free_loopback_port();

}  // namespace brenquist::data_server_testing
