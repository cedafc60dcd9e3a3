#pragma once
// The platform's secret store for the commands that keep secrets, or the
// keyring error when this system has none.

#include <memory>

#include "ulo/error.hpp"
#include "ulo/platform/secret_store.hpp"

namespace ulo::app {

// The secret store as start-up chose it: empty on a system without one.
using SecretStoreSlot = std::unique_ptr<platform::SecretStore>;

Result<platform::SecretStore*> secret_store(const SecretStoreSlot& secrets);

}  // namespace ulo::app
