#pragma once

#include <string_view>

#include "commands/router.hpp"
#include "commands/secret_store_access.hpp"

namespace ulo::app {

struct CleanupContext {
  const SecretStoreSlot& secrets;
};

// cleanup_set_key, cleanup_clear_key, cleanup_key_status.
void register_cleanup_commands(CommandRouter& router, CleanupContext context);

// Checks the typed Anthropic key and stores it trimmed (cleanup_set_key).
Result<Json> set_anthropic_key(std::string_view typed, const SecretStoreSlot& secrets);

}  // namespace ulo::app
