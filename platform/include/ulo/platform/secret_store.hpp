#pragma once
// The system's secret store (the Secret Service through libsecret on Linux).
// Items are addressed by service and account; values are UTF-8 text. Secrets
// never go to logs or plain files.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ulo::platform {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // nullopt when no item exists. Errors describe why the store could not be used.
  virtual std::expected<std::optional<std::string>, std::string> load(std::string_view service,
                                                                       std::string_view account) = 0;
  virtual std::expected<void, std::string> store(std::string_view service, std::string_view account,
                                                 std::string_view secret) = 0;
  // Deleting an item that does not exist succeeds.
  virtual std::expected<void, std::string> remove(std::string_view service, std::string_view account) = 0;
};

}  // namespace ulo::platform
