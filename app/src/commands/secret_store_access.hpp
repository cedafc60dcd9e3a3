#pragma once
// The platform's secret store for the commands that keep secrets, or the
// keyring error when this system has none.

#include "ulo/error.hpp"
#include "ulo/platform/secret_store.hpp"

namespace ulo::app {

struct AppState;

Result<platform::SecretStore*> secret_store(AppState& state);

}  // namespace ulo::app
