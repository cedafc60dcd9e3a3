#pragma once

#include "commands/router.hpp"
#include "commands/secret_store_access.hpp"

namespace ulo::app {

struct AuthContext {
  const SecretStoreSlot& secrets;
};

// auth_store_session, auth_load_session, auth_clear_session: the sign-in
// session kept in the system's secret store, never in a file.
void register_auth_commands(CommandRouter& router, AuthContext context);

}  // namespace ulo::app
