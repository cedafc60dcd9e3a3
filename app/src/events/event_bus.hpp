#pragma once
// Broadcast of named events to every page and every back-end listener.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace ulo::app {

class EventBus {
 public:
  using Listener = std::function<void(const std::string& name, const nlohmann::ordered_json& payload)>;
  using Subscription = std::uint64_t;

  // An empty name listens to every event.
  Subscription subscribe(std::string name, Listener listener);
  void unsubscribe(Subscription subscription);

  // Delivers to every listener of `name` and every catch-all listener, on the
  // caller's thread. A listener must not block; its failures are ignored.
  void emit(const std::string& name, const nlohmann::ordered_json& payload) const;

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<Listener> listener;
  };
  mutable std::mutex mutex_;
  std::map<Subscription, Entry> listeners_;
  Subscription next_ = 1;
};

}  // namespace ulo::app
