/*
 * Keeps secrets in a map from a service and account pair to the secret. Load, store and remove
 * take the same mutex and check for a set failure before they touch the map, so a failing call
 * changes nothing.
 */
#pragma once
// A secret store held in memory, for tests that are not about the desktop's
// secret service. `fail_with` makes every call fail, as an unreachable
// service would.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "ulo/platform/secret_store.hpp"

namespace ulo::testing_support {

class MemorySecretStore final : public platform::SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> load(std::string_view service,
                                                               std::string_view account) override {
    std::lock_guard lock(mutex_);
    if (failure_) return std::unexpected(*failure_);
    const auto found = items_.find(key(service, account));
    // An absent secret is a successful load holding nullopt; the error side is kept for failures.
    if (found == items_.end()) return std::nullopt;
    return found->second;
  }
  std::expected<void, std::string> store(std::string_view service, std::string_view account,
                                         std::string_view secret) override {
    std::lock_guard lock(mutex_);
    if (failure_) return std::unexpected(*failure_);
    // Replaces a secret already stored under the same key.
    items_[key(service, account)] = std::string(secret);
    return {};
  }
  std::expected<void, std::string> remove(std::string_view service, std::string_view account) override {
    std::lock_guard lock(mutex_);
    if (failure_) return std::unexpected(*failure_);
    // Removing an absent secret also succeeds.
    items_.erase(key(service, account));
    return {};
  }

  // Passing nullopt ends the failure, and the secrets stored before it are still there.
  void fail_with(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(message);
  }

 private:
  // A pair keeps "ab" with "c" apart from "a" with "bc", which joined strings would not.
  static std::pair<std::string, std::string> key(std::string_view service, std::string_view account) {
    return {std::string(service), std::string(account)};
  }
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> items_;
  std::optional<std::string> failure_;
};

}  // namespace ulo::testing_support
