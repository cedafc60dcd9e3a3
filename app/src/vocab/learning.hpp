#pragma once
// Growing the user's vocabulary from the history: the settings side of the
// two learning rules (appending under the write lock, saving, announcing).

#include <string>
#include <vector>

#include "settings/settings_store.hpp"
#include "state/settings_slot.hpp"
#include "store/history_handle.hpp"
#include "ulo/error.hpp"

namespace ulo::app {

// Which existing entries keep a term out.
enum class KnownTerms { vocabulary, vocabulary_and_denylist };

struct AppendedTerms {
  std::vector<std::string> terms;  // the terms actually appended, in order
  VoiceSettings settings;          // the record right after appending
};

// Under the settings write lock, appends to `customVocabulary` each term whose
// lower-cased form is not already known (the check is made against the record
// as it is now, since another learner may have run meanwhile).
AppendedTerms append_vocabulary_terms(SettingsSlot& settings, const std::vector<std::string>& terms,
                                      KnownTerms known);

// Appends as above, saves and announces, as one settings write: when the save
// fails the record in memory goes back to what it was, and the error is
// returned.
Result<AppendedTerms> learn_vocabulary_terms(const SettingsServices& settings, const std::vector<std::string>& terms,
                                             KnownTerms known);

// Automatic learning after a dictation: reads the recent texts (holding the
// database mutex only for the read), detects frequent names and technical
// terms, appends them, saves the settings and announces the change. Failures
// are logged, never returned.
void detect_new_terms(HistoryHandle history, const SettingsServices& settings);

}  // namespace ulo::app
