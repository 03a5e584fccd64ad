#include "lib/bridge_message.h"

namespace brenquist {

BridgeMessage read_bridge_message(std::string_view text, std::string_view token) {
  BridgeMessage out;
  json message;
  try {
    message = json::parse(text);
  } catch (const json::parse_error& e) {
    // Only the bridge script knows the token: a broken message that carries it came from the page's
    // own call, whose value could not be read as text.
    const std::string signed_by = "\"token\":" + json(std::string(token)).dump();
    if (!token.empty() && text.find(signed_by) != std::string_view::npos &&
        std::string_view(e.what()).find("surrogate") != std::string_view::npos)
      out.error = "invalid args: the value is not valid text (it holds a lone UTF-16 surrogate)";
    else
      out.error = kForeignCallRefusal;
    return out;
  }
  if (!message.is_object() || !message.contains("token") || message["token"] != token || !message.contains("cmd") ||
      !message["cmd"].is_string()) {
    out.error = kForeignCallRefusal;
    return out;
  }
  out.cmd = message["cmd"].get<std::string>();
  out.args = message.contains("args") ? message["args"] : json::object();
  return out;
}

}  // namespace brenquist
