/*
 * Lends commands the platform's secret store as a raw pointer still owned by the application
 * state, or returns a keyring error.
 */
#include "commands/secret_store_access.hpp"

#include "startup/app_state.hpp"

namespace ulo::app {

Result<platform::SecretStore*> secret_store(AppState& state) {
  if (!state.platform.secrets) return fail(ErrorKind::keyring, "no secret store is available on this system");
  return state.platform.secrets.get();
}

}  // namespace ulo::app
