// brenquist-data-server <config.json>
// Serves the content folder named in the configuration over HTTPS until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <thread>

#include "data_server.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <config.json>\n", argv[0]);
    return 2;
  }
  // The signals are taken by a thread of their own (sigwait), so stopping never runs in a signal handler.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  try {
    auto config = brenquist::server::load_config(argv[1]);
    brenquist::server::DataServer server(config);
    const int port = server.bind();
    std::thread waiter([&] {
      int sig = 0;
      sigwait(&signals, &sig);
      server.stop();
    });
    std::cout << "data server: https://" << config.listen_address << ":" << port << " serving "
              << config.content_dir.string() << std::endl;
    server.serve();
    pthread_kill(waiter.native_handle(), SIGTERM);  // wakes the waiter when serve() ended on its own
    waiter.join();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "data server: %s\n", e.what());
    return 1;
  }
  return 0;
}
