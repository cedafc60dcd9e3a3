#pragma once

#include "commands/router.hpp"
#include "commands/secret_store_access.hpp"

namespace ulo::app {

class SettingsSlot;

struct LlmContext {
  SettingsSlot& settings;
  const SecretStoreSlot& secrets;
};

// llm_status, llm_models, llm_test, llm_set_key, llm_clear_key, llm_key_status.
void register_llm_commands(CommandRouter& router, LlmContext context);

}  // namespace ulo::app
