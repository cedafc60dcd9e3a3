#pragma once
// Correcting the text of a stored dictation, learning the new terms the
// correction introduced.

#include <string>

#include "commands/router.hpp"

namespace ulo::app {

// {entry, learnedTerms}. Holds the database mutex for the whole call and takes
// the settings lock inside it (database first, then settings).
Result<Json> update_history_entry(AppState& state, const std::string& id, const std::string& text);

}  // namespace ulo::app
