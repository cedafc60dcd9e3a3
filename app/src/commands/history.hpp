#pragma once

#include "commands/router.hpp"
#include "settings/settings_store.hpp"
#include "store/history_handle.hpp"

namespace ulo::app {

struct HistoryContext {
  HistoryHandle history;
  // A correction's new terms go to the vocabulary setting.
  SettingsServices settings;
};

// history_list, history_count, history_get, history_record, history_update,
// history_delete, history_clear, history_stats.
void register_history_commands(CommandRouter& router, HistoryContext context);

}  // namespace ulo::app
