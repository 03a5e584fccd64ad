// Opening the display for a host that draws nothing with GL.
#pragma once

namespace brenquist::shell {

// gtk_init_check, with GL kept out of this process: GTK's GL probe is off and the system's EGL
// dispatcher is set up with no driver, so neither opening the display nor creating the web view loads
// the GL driver (with Mesa's software one, its LLVM compiler: some 70 MB of memory and a noticeable
// part of the start). The web view draws on the processor in its own process, which still opens EGL
// as it needs: the variables used are restored before any other thread or process starts.
bool init_display_without_gl();

}  // namespace brenquist::shell
