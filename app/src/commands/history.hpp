#pragma once

#include "commands/router.hpp"

namespace ulo::app {

// history_list, history_count, history_get, history_record, history_update,
// history_delete, history_clear, history_stats.
void register_history_commands(CommandRouter& router);

}  // namespace ulo::app
