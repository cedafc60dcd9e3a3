#include "commands/secret_store_access.hpp"

namespace ulo::app {

Result<platform::SecretStore*> secret_store(const SecretStoreSlot& secrets) {
  if (!secrets) return fail(ErrorKind::keyring, "no secret store is available on this system");
  return secrets.get();
}

}  // namespace ulo::app
