// One message from the page's bridge script: {"token", "cmd", "args"} as JSON text.
#pragma once

#include <string>
#include <string_view>

#include "lib/host_api.h"

namespace brenquist {

struct BridgeMessage {
  std::string cmd;
  json args;          // an object, or what the page sent under "args"
  std::string error;  // the refusal, when not empty
  bool ok() const { return error.empty(); }
};

inline constexpr std::string_view kForeignCallRefusal =
    "bridge call refused: only the main frame of the built-in page may call";

// Reads a message. A message without the run's token is refused as a foreign call. A message that is
// not JSON because a string in it holds a lone UTF-16 surrogate (which no UTF-8 text can carry) is
// refused for that reason: the value is not valid text.
BridgeMessage read_bridge_message(std::string_view text, std::string_view token);

}  // namespace brenquist
