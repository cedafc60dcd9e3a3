/*
 * Implements a login item that reports itself as unavailable and not enabled, and refuses both
 * enabling and disabling with the same message.
 */
#include "ulo/platform/login_item.hpp"

namespace ulo::platform {
namespace {

class UnavailableLoginItem final : public LoginItem {
 public:
  bool available() const override { return false; }
  // Returns false as a successful value, so reading the state is not an error, unlike trying to
  // change it.
  std::expected<bool, std::string> enabled() const override { return false; }
  std::expected<void, std::string> enable() override { return unavailable(); }
  std::expected<void, std::string> disable() override { return unavailable(); }

 private:
  static std::unexpected<std::string> unavailable() {
    return std::unexpected(std::string("le lancement au démarrage n'est disponible qu'avec le bureau"));
  }
};

}  // namespace

std::unique_ptr<LoginItem> make_unavailable_login_item() { return std::make_unique<UnavailableLoginItem>(); }

}  // namespace ulo::platform
