// The desktop shell over GTK 3 + WebKitGTK 4.1: the one window, the built-in asset scheme, the page
// bridge, events, plugins' platform services and the navigation policy. Everything platform-neutral
// (dispatcher, capability set, plugin router) lives in src/lib.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "lib/context.h"
#include "lib/dispatcher.h"
#include "lib/events.h"
#include "lib/host_api.h"

namespace brenquist::shell {

// Runs functions on the GTK main thread through idle sources of the default main context: posting never
// runs the function in place, and functions run in the order they were posted.
class GlibMainThread final : public MainThread {
 public:
  void post(std::function<void()> fn) override;
};

struct ShellRuntime {
  HostContext& ctx;
  Dispatcher& dispatcher;
  EventHub& events;
};

// Thrown when the application cannot be built or run (no display, a refused window, ...).
struct ShellError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Builds the application (plugins: HTTP fetch, child-process runner, URL opener, dialogs), opens the
// window labelled "main" on the index page and runs the event loop until the application quits. The
// application is single-instance ("app.brenquist.desktop" on the session bus): when another instance
// runs, it brings that one's window to the front and returns at once. Gives true when this process ran
// the window, false when it handed over to the running instance.
bool run_application(const GeneratedContext& context, ShellRuntime& runtime);

// Brings the window of an instance already running on this session bus to the front. Gives false when
// none runs on this bus (the instance that holds the data folder may run in another session).
bool present_running_instance();

}  // namespace brenquist::shell
