#pragma once
// Correcting the text of a stored dictation, learning the new terms the
// correction introduced.

#include <string>

#include "commands/router.hpp"
#include "settings/settings_store.hpp"
#include "store/history_handle.hpp"

namespace ulo::app {

// {entry, learnedTerms}. Holds the database mutex for the whole call and takes
// the settings lock inside it (database first, then settings).
Result<Json> update_history_entry(HistoryHandle history, const SettingsServices& settings, const std::string& id,
                                  const std::string& text);

}  // namespace ulo::app
