#include "events/event_bus.hpp"

#include <vector>

namespace ulo::app {

EventBus::Subscription EventBus::subscribe(std::string name, Listener listener) {
  std::lock_guard lock(mutex_);
  const auto id = next_++;
  listeners_.emplace(id, Entry{std::move(name), std::make_shared<Listener>(std::move(listener))});
  return id;
}

void EventBus::unsubscribe(Subscription subscription) {
  std::lock_guard lock(mutex_);
  listeners_.erase(subscription);
}

void EventBus::emit(const std::string& name, const nlohmann::ordered_json& payload) const {
  // Copy the matching listeners so none runs under the lock.
  std::vector<std::shared_ptr<Listener>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : listeners_) {
      if (entry.name.empty() || entry.name == name) targets.push_back(entry.listener);
    }
  }
  for (const auto& listener : targets) {
    try {
      (*listener)(name, payload);
    } catch (...) {
      // Emission failures are ignored by the emitter.
    }
  }
}

}  // namespace ulo::app
