#include "commands/history_update.hpp"

#include <algorithm>
#include <mutex>

#include "settings/settings_store.hpp"
#include "startup/app_state.hpp"
#include "ulo/db/history.hpp"
#include "ulo/unicode.hpp"
#include "ulo/vocab.hpp"
#include "vocab/learning.hpp"

namespace ulo::app {
namespace {

Result<db::history::HistoryEntry> existing_entry(db::Connection& connection, const std::string& id,
                                                 const std::string& missing_message) {
  auto entry = db::history::get(connection, id);
  if (!entry) return fail(ErrorKind::internal, entry.error());
  if (!*entry) return fail(ErrorKind::internal, missing_message + id);
  return std::move(**entry);
}

// Appends the learned terms, saves and announces; a failed save fails the
// command although the corrected text is already stored.
Result<void> learn_terms(AppState& state, const std::vector<std::string>& terms) {
  if (terms.empty()) return {};
  if (auto learned = learn_vocabulary_terms(state, terms, KnownTerms::vocabulary); !learned) {
    return std::unexpected(learned.error());
  }
  return {};
}

}  // namespace

Result<Json> update_history_entry(AppState& state, const std::string& id, const std::string& text) {
  const std::string trimmed(unicode::trim(text));
  if (trimmed.empty()) return fail(ErrorKind::internal, "history_update: text cannot be empty");

  std::lock_guard lock(state.history.mutex);
  auto& connection = state.history.connection;
  auto before = existing_entry(connection, id, "no history entry for id ");
  if (!before) return std::unexpected(before.error());
  auto changed = db::history::update_text(connection, id, trimmed);
  if (!changed) return fail(ErrorKind::internal, changed.error());
  if (*changed == 0) return fail(ErrorKind::internal, "update_text failed for id " + id);
  auto after = existing_entry(connection, id, "update_text failed for id ");
  if (!after) return std::unexpected(after.error());

  const auto vocabulary = state.settings.read([](const VoiceSettings& settings) { return settings.custom_vocabulary; });
  const auto learned = vocab::terms_from_edit(before->text, trimmed, vocabulary);
  if (auto saved = learn_terms(state, learned); !saved) return std::unexpected(saved.error());

  Json result;
  result["entry"] = db::history::to_json(*after);
  result["learnedTerms"] = learned;
  return result;
}

}  // namespace ulo::app
