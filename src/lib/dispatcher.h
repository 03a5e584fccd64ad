// The command dispatcher: the one door from the interface to the host's own commands.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "lib/commands.h"
#include "lib/host_api.h"

namespace brenquist {

class Dispatcher final : public CommandRegistry {
 public:
  using ReplyFn = std::function<void(Reply)>;

  explicit Dispatcher(HostContext& ctx) : ctx_(ctx) {}

  // Installs the body of a host command; throws std::logic_error for a name outside the table.
  void set_body(const std::string& command, CommandBody body) override;
  bool has_body(const std::string& command) const;

  // Serves one command message. Must be called on the main thread. `done` is called exactly once, on the
  // main thread: at once for an unknown name and for sync commands, later for async ones (which run on
  // the worker pool and reply in the order in which they finish).
  void dispatch(const std::string& name, const json& args, ReplyFn done);

  // Decodes the arguments and runs the body on the calling thread.
  Reply run_here(const CommandDef& def, const json& args);

  static std::string not_found(const std::string& name) { return "Command " + name + " not found"; }
  static std::string not_available(std::string_view name) {
    return std::string(name) + " is not available in this build";
  }

 private:
  HostContext& ctx_;
  mutable std::mutex mutex_;  // guards bodies_ (filled at start-up, read afterwards)
  std::map<std::string, CommandBody, std::less<>> bodies_;
};

}  // namespace brenquist
