/*
 * Finds a host command by name, decodes its arguments and runs its body, on the calling thread for
 * sync commands and on the worker pool for the others. Bodies must be installed with set_body
 * first; a known command without one gets an error reply.
 */
#include "lib/dispatcher.h"

#include <stdexcept>

namespace brenquist {

void Dispatcher::set_body(const std::string& command, CommandBody body) {
  if (!find_command(command)) throw std::logic_error("no host command named " + command);
  std::lock_guard lock(mutex_);
  bodies_[command] = std::move(body);
}

bool Dispatcher::has_body(const std::string& command) const {
  std::lock_guard lock(mutex_);
  return bodies_.count(command) != 0;
}

Reply Dispatcher::run_here(const CommandDef& def, const json& args) {
  auto decoded = decode_args(def, args);
  if (!decoded.ok) return Reply::fail(decoded.error);
  CommandBody body;
  {
    // The body is copied out so that it runs without the lock; a slow command then does not hold
    // up the others.
    std::lock_guard lock(mutex_);
    auto it = bodies_.find(def.name);
    if (it != bodies_.end()) body = it->second;
  }
  if (!body) return Reply::fail(not_available(def.name));
  // Exceptions become error replies, so the caller still gets its answer.
  try {
    return body(decoded.args, ctx_);
  } catch (const std::exception& e) {
    return Reply::fail(std::string(def.name) + " failed: " + e.what());
  } catch (...) {
    return Reply::fail(std::string(def.name) + " failed");
  }
}

void Dispatcher::dispatch(const std::string& name, const json& args, ReplyFn done) {
  const CommandDef* def = find_command(name);
  if (!def) {
    done(Reply::fail(not_found(name)));
    return;
  }
  if (def->kind == RunKind::Sync) {
    done(run_here(*def, args));
    return;
  }
  auto shared_done = std::make_shared<ReplyFn>(std::move(done));
  ctx_.workers->post([this, def, args, shared_done] {
    Reply reply = run_here(*def, args);
    // The worker only computes the reply; the callback itself is posted back to the main thread.
    ctx_.main->post([shared_done, reply = std::move(reply)]() mutable { (*shared_done)(std::move(reply)); });
  });
}

}  // namespace brenquist
