/*
 * Adds terms to the custom vocabulary, from a caller's list or from recent history texts. Detected
 * candidates take the same path as listed ones: append in memory, save, then announce. The append
 * returns a copy of the settings, and that copy is what gets saved and announced. Terms are
 * compared in lower case but stored as given.
 */
#include "vocab/learning.hpp"

#include <mutex>
#include <unordered_set>

#include "settings/settings_store.hpp"
#include "startup/app_state.hpp"
#include "ulo/asr/transcript_text.hpp"
#include "ulo/db/history.hpp"
#include "ulo/log.hpp"
#include "ulo/unicode.hpp"
#include "ulo/vocab.hpp"

namespace ulo::app {
namespace {

constexpr const char* log_target = "ulo_voice::vocab";

std::string lower(const std::string& text) { return unicode::to_lower_utf8(unicode::decode(text)); }

std::string joined(const std::vector<std::string>& terms) {
  std::string text;
  for (const auto& term : terms) text += (text.empty() ? "" : ", ") + term;
  return text;
}

}  // namespace

AppendedTerms append_vocabulary_terms(SettingsSlot& settings, const std::vector<std::string>& terms,
                                      KnownTerms known) {
  return settings.update([&](VoiceSettings& record) {
    std::unordered_set<std::string> seen;
    for (const auto& entry : record.custom_vocabulary) seen.insert(lower(entry));
    if (known == KnownTerms::vocabulary_and_denylist) {
      for (const auto& entry : record.vocabulary_denylist) seen.insert(lower(entry));
    }
    AppendedTerms appended;
    // With "Ulo" already in the vocabulary, the list "ulo", "Rust", "rust" appends only "Rust".
    for (const auto& term : terms) {
      // Inserting also keeps a term listed twice from being appended twice.
      if (!seen.insert(lower(term)).second) continue;
      record.custom_vocabulary.push_back(term);
      appended.terms.push_back(term);
    }
    appended.settings = record;
    return appended;
  });
}

Result<AppendedTerms> learn_vocabulary_terms(AppState& state, const std::vector<std::string>& terms,
                                             KnownTerms known) {
  // Taken before the snapshot and held to the end. Otherwise another writer's change could land
  // between the snapshot and the roll-back below, which would erase it.
  const auto writing = state.settings.lock_writes();
  const auto before = state.settings.get();
  auto appended = append_vocabulary_terms(state.settings, terms, known);
  // Nothing new means no save and no announcement.
  if (appended.terms.empty()) return appended;
  if (auto saved = save_settings(state, appended.settings); !saved) {
    state.settings.replace(before);
    return std::unexpected(saved.error());
  }
  emit_settings_updated(state, appended.settings);
  return appended;
}

void detect_new_terms(AppState& state) {
  std::expected<std::vector<std::string>, std::string> texts;
  {
    // Released before detection and saving, so neither holds up other users of the history.
    std::lock_guard lock(state.history.mutex);
    texts = db::history::recent_texts(state.history.connection, static_cast<std::int64_t>(vocab::recent_texts_limit));
  }
  if (!texts) {
    log::warn(log_target, "détection vocab : lecture historique échouée", {{"error", texts.error()}});
    return;
  }
  // Both lists are copied under one read lock, so they belong to the same state of the record.
  const auto [vocabulary, denylist] = state.settings.read([](const VoiceSettings& settings) {
    return std::pair(settings.custom_vocabulary, settings.vocabulary_denylist);
  });
  const auto terms = vocab::detect_new_terms(*texts, vocabulary, denylist, asr::is_known_hallucination);
  if (terms.empty()) return;
  // Checks both lists again under the write lock, as the settings may have changed since they were
  // copied; the result can therefore be empty even though candidates were found.
  const auto appended = learn_vocabulary_terms(state, terms, KnownTerms::vocabulary_and_denylist);
  if (!appended) {
    log::warn(log_target, "détection vocab : persistance échouée", {{"error", appended.error().message()}});
    return;
  }
  if (appended->terms.empty()) return;
  log::info(log_target, "dictionnaire : termes appris automatiquement", {{"new_terms", joined(appended->terms)}});
}

}  // namespace ulo::app
