// The host's entry: builds the runtime, the managed state, the dispatcher and the generated context, then
// hands them to the desktop shell. Every start-up failure ends the process with exit status 101.
#pragma once

namespace brenquist {

inline constexpr int kStartupFailureStatus = 101;

// Runs the application until it quits; never returns on a start-up failure (exit status 101).
void run();

}  // namespace brenquist
