// The process's start-up. Compiled into each host executable with BRENQUIST_HAS_<MODULE> set for the
// command modules present in the build.
#include "lib/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "lib/context.h"
#include "lib/dispatcher.h"
#include "lib/events.h"
#include "lib/folder_lock.h"
#include "lib/pools.h"
#include "shell/shell.h"

#ifdef BRENQUIST_HAS_PIKAFISH
#include "pikafish/pikafish_module.h"
#endif
#ifdef BRENQUIST_HAS_CDN
#include "cdn/cdn_module.h"
#endif
#ifdef BRENQUIST_HAS_RECOGNITION
#include "recognition/recognition_module.h"
#endif
#ifdef BRENQUIST_HAS_KV
#include "kv/kv_module.h"
#endif
#ifdef BRENQUIST_HAS_PICTURES
#include "pictures/pictures_module.h"
#endif
#ifdef BRENQUIST_HAS_FOLDERS
#include "folders/folders_module.h"
#endif

namespace brenquist {

namespace {

[[noreturn]] void fail_startup(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(kStartupFailureStatus);
}

// Builds the generated context on a thread of its own with an 8 MiB stack and waits for it.
GeneratedContext build_context_on_big_stack() {
  struct Job {
    std::optional<GeneratedContext> context;
    std::string error;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, 8u * 1024u * 1024u);
  pthread_t thread;
  if (rc == 0)
    rc = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
          auto* j = static_cast<Job*>(arg);
          try {
            j->context.emplace(build_generated_context(brenquist_assets_blob, brenquist_assets_blob_size,
                                                      brenquist_icon_png, brenquist_icon_png_size,
                                                      brenquist_bridge_js));
          } catch (const std::exception& e) {
            j->error = e.what();
          } catch (...) {
            j->error = "unknown failure";
          }
          return nullptr;
        },
        &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) fail_startup(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_join(thread, nullptr);
  if (!job.context) fail_startup("error while creating the generated context: " + job.error);
  return std::move(*job.context);
}

}  // namespace

void run() {
  // 1. The runtime the application is built from: folders, pools, the main thread, events.
  HostPaths paths;
  try {
    paths = resolve_host_paths();
  } catch (const std::exception& e) {
    fail_startup(std::string("error while running the application: ") + e.what());
  }
  // One host per data folder: a second one would write the store from a state of its own.
  FolderLock folder_lock(paths.app_data_dir);
  if (folder_lock.state() == FolderLock::State::Busy) {
    if (shell::present_running_instance()) {
      std::fflush(stdout);
      std::_Exit(0);
    }
    fail_startup("the data folder " + paths.app_data_dir.string() +
                 " is in use by another running Brenquist (in another session?): close that one first");
  }
  if (folder_lock.state() == FolderLock::State::Unavailable)
    std::fprintf(stderr, "brenquist: the data folder cannot be locked: %s\n", folder_lock.error().c_str());
#ifdef BRENQUIST_HAS_KV
  else
    kv::remove_stale_temporary_files(paths);
#endif
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  auto workers = std::make_unique<ThreadPool>("bq-worker", std::max(64u, cores * 8));
  auto blocking = std::make_unique<ThreadPool>("bq-blocking", 128);
  shell::GlibMainThread main_thread;
  EventHub events(main_thread);
  ManagedState state;
  HostContext ctx;
  ctx.paths = paths;
  ctx.events = &events;
  ctx.workers = workers.get();
  ctx.blocking = blocking.get();
  ctx.main = &main_thread;
  ctx.state = &state;

  // 3. Managed state: the engine slot first, then the blob store.
#ifdef BRENQUIST_HAS_PIKAFISH
  pikafish::register_state(state);
#endif
#ifdef BRENQUIST_HAS_CDN
  cdn::register_state(state);
#endif
#ifdef BRENQUIST_HAS_RECOGNITION
  recognition::register_state(state);
#endif
#ifdef BRENQUIST_HAS_KV
  kv::register_state(state);
#endif
#ifdef BRENQUIST_HAS_PICTURES
  pictures::register_state(state);
#endif
#ifdef BRENQUIST_HAS_FOLDERS
  folders::register_state(state);
#endif

  // 4. The command dispatcher with the bodies of the modules in this build.
  Dispatcher dispatcher(ctx);
#ifdef BRENQUIST_HAS_KV
  kv::install_commands(dispatcher);
#endif
#ifdef BRENQUIST_HAS_CDN
  cdn::install_commands(dispatcher);
#endif
#ifdef BRENQUIST_HAS_RECOGNITION
  recognition::install_commands(dispatcher);
#endif
#ifdef BRENQUIST_HAS_PIKAFISH
  pikafish::install_commands(dispatcher);
#endif
#ifdef BRENQUIST_HAS_PICTURES
  pictures::install_commands(dispatcher);
#endif
#ifdef BRENQUIST_HAS_FOLDERS
  folders::install_commands(dispatcher);
#endif

  // 5. The generated context.
  GeneratedContext context = build_context_on_big_stack();

  // 6. Build and run the application.
  shell::ShellRuntime runtime{ctx, dispatcher, events};
  bool ran_window = false;
  try {
    ran_window = shell::run_application(context, runtime);
  } catch (const std::exception& e) {
    fail_startup(std::string("error while running the application: ") + e.what());
  }
  // The instance that ran the window removes what it staged; one that handed over to a running
  // instance leaves that one's files alone.
#ifdef BRENQUIST_HAS_RECOGNITION
  if (ran_window) recognition::on_exit(ctx);
#else
  (void)ran_window;
#endif
  // The process ends with the event loop; no clean-up of its own (tasks still running are abandoned).
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace brenquist
