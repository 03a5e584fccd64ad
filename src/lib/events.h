// Host events: the page's listeners by event name and the delivery of emitted events on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/host_api.h"

namespace brenquist {

class EventHub final : public EventSink {
 public:
  // Hands one event to the page with the ids of the page's handlers for it (main thread).
  using Deliver = std::function<void(const std::string& event, const json& payload,
                                     const std::vector<std::int64_t>& handler_ids)>;

  explicit EventHub(MainThread& main) : main_(main) {}

  void set_deliver(Deliver deliver) { deliver_ = std::move(deliver); }

  // Main thread only. listen gives "" or an error text.
  std::string listen(const std::string& event, std::int64_t handler_id);
  void unlisten(const std::string& event, std::int64_t handler_id);
  void clear();  // the page went away: its handlers with it
  std::size_t listener_count(const std::string& event) const;

  // Any thread; delivery happens on the main thread in the order of the calls.
  void emit(const std::string& event, const json& payload) override;
  // Main thread: delivers at once (events the page itself emits).
  void deliver_now(const std::string& event, const json& payload);

  static bool valid_event_name(std::string_view name);

 private:
  MainThread& main_;
  Deliver deliver_;
  std::map<std::string, std::vector<std::int64_t>, std::less<>> listeners_;
};

}  // namespace brenquist
