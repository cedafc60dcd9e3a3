#pragma once
// Starting the application at login, for the settings page.

#include <memory>

#include "commands/router.hpp"
#include "ulo/platform/login_item.hpp"

namespace ulo::app {

struct LoginItemContext {
  // Unavailable without a desktop; a test may replace it.
  const std::unique_ptr<platform::LoginItem>& login_item;
};

void register_login_item_commands(CommandRouter& router, LoginItemContext context);

}  // namespace ulo::app
