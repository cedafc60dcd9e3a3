#pragma once

#include "commands/router.hpp"

namespace ulo::app {

// llm_status, llm_models, llm_test, llm_set_key, llm_clear_key, llm_key_status.
void register_llm_commands(CommandRouter& router);

}  // namespace ulo::app
