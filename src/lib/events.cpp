/*
 * Keeps the page's handler ids by event name and passes events to the installed deliver function.
 * emit only queues work for the main thread, where the listeners are looked up, so the map needs
 * no lock as long as everything else here is called on that thread.
 */
#include "lib/events.h"

#include <algorithm>
#include <cctype>

namespace brenquist {

bool EventHub::valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

std::string EventHub::listen(const std::string& event, std::int64_t handler_id) {
  if (!valid_event_name(event))
    return "invalid event name: only letters, digits, '-', '/', ':' and '_' are allowed";
  auto& ids = listeners_[event];
  // Listening twice with the same id keeps one entry, so a handler gets an event once.
  if (std::find(ids.begin(), ids.end(), handler_id) == ids.end()) ids.push_back(handler_id);
  return "";
}

void EventHub::unlisten(const std::string& event, std::int64_t handler_id) {
  auto it = listeners_.find(event);
  if (it == listeners_.end()) return;
  std::erase(it->second, handler_id);
  // Names without handlers are dropped, so the map does not grow with events no longer listened
  // to.
  if (it->second.empty()) listeners_.erase(it);
}

void EventHub::clear() { listeners_.clear(); }

std::size_t EventHub::listener_count(const std::string& event) const {
  auto it = listeners_.find(event);
  return it == listeners_.end() ? 0 : it->second.size();
}

void EventHub::emit(const std::string& event, const json& payload) {
  // The event and payload are copied into the task because the caller's objects may be gone when
  // it runs.
  main_.post([this, event, payload] { deliver_now(event, payload); });
}

void EventHub::deliver_now(const std::string& event, const json& payload) {
  auto it = listeners_.find(event);
  if (it == listeners_.end() || it->second.empty() || !deliver_) return;
  auto ids = it->second;  // a handler may unlisten while it runs
  deliver_(event, payload, ids);
}

}  // namespace brenquist
