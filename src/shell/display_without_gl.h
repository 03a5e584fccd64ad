// Opening the display for a host that draws nothing with GL.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brenquist::shell {

// gtk_init_check, with GL kept out of this process: GTK's GL probe is off and the system's EGL
// dispatcher is set up with no driver, so neither opening the display nor creating the web view loads
// the GL driver (with Mesa's software one, its LLVM compiler: some 70 MB of memory and a noticeable
// part of the start). The EGL override is restored before any other thread or process starts.
//
// The web view's processes draw on the processor too. They inherit GTK's GL probe off and WebKit's
// compositing mode off: the web process then sets up only the EGL display it cannot start without, not
// a GLX one as well, and no compositing, at its start on the way to the first screen. Programs the host
// opens for the user get the user's own values back (user_environment).
//
// With no session bus to be found, the session bus address is set to kNoSessionBus for the rest of the
// process and its web view's processes, so that no library tries to start a bus again.
bool init_display_without_gl();

// A session bus address that no connection can be made to.
inline constexpr const char* kNoSessionBus = "unix:path=/dev/null/no-session-bus";

// The variables init_display_without_gl set for the web view's processes, each with the user's own
// value (nullopt: the user had none), for programs started on the user's behalf.
const std::vector<std::pair<std::string, std::optional<std::string>>>& user_environment();

}  // namespace brenquist::shell
