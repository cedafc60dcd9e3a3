#pragma once
// Records every event of an EventBus so a test can wait for one and read
// what was sent, in order.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "events/event_bus.hpp"

namespace ulo::testing_support {

class EventRecorder {
 public:
  using Json = nlohmann::ordered_json;
  struct Event {
    std::string name;
    Json payload;
  };

  explicit EventRecorder(app::EventBus& bus) : bus_(bus) {
    subscription_ = bus_.subscribe("", [this](const std::string& name, const Json& payload) {
      {
        std::lock_guard lock(mutex_);
        events_.push_back({name, payload});
      }
      changed_.notify_all();
    });
  }
  ~EventRecorder() { bus_.unsubscribe(subscription_); }

  std::vector<Event> all() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<Json> payloads(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& event : all()) {
      if (event.name == name) out.push_back(event.payload);
    }
    return out;
  }
  // The overlay's road: the "recording:state" states in order, a state sent
  // again (the re-send for a late page) counted once.
  std::vector<std::string> states() const {
    std::vector<std::string> out;
    for (const auto& payload : payloads("recording:state")) {
      if (out.empty() || out.back() != payload["state"]) out.push_back(payload["state"]);
    }
    return out;
  }
  // Waits until `done` holds over the events so far.
  bool wait_until(const std::function<bool(const std::vector<Event>&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(events_); });
  }
  bool wait_for_state(const std::string& state, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return wait_until(
        [&](const std::vector<Event>& events) {
          for (const auto& event : events) {
            if (event.name == "recording:state" && event.payload["state"] == state) return true;
          }
          return false;
        },
        timeout);
  }
  std::size_t count(const std::string& name) const { return payloads(name).size(); }

 private:
  app::EventBus& bus_;
  app::EventBus::Subscription subscription_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

}  // namespace ulo::testing_support
