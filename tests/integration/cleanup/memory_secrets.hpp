#pragma once
// The secret store, in memory; `broken` makes every call fail as a store
// without a running service would.

#include <map>
#include <string>

#include "ulo/platform/secret_store.hpp"

namespace ulo::testing_support {

class MemorySecrets final : public platform::SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> load(std::string_view service,
                                                               std::string_view account) override {
    if (broken) return std::unexpected("the secret service is not running");
    const auto found = items.find(key_of(service, account));
    if (found == items.end()) return std::optional<std::string>();
    return found->second;
  }
  std::expected<void, std::string> store(std::string_view service, std::string_view account,
                                         std::string_view secret) override {
    if (broken) return std::unexpected("the secret service is not running");
    items[key_of(service, account)] = std::string(secret);
    return {};
  }
  std::expected<void, std::string> remove(std::string_view service, std::string_view account) override {
    if (broken) return std::unexpected("the secret service is not running");
    items.erase(key_of(service, account));
    return {};
  }

  static std::string key_of(std::string_view service, std::string_view account) {
    return std::string(service) + "/" + std::string(account);
  }

  std::map<std::string, std::string> items;
  bool broken = false;
};

}  // namespace ulo::testing_support
