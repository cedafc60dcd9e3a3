#pragma once
// The settings record on disk (member "settings" of the store file) and its
// announcement to the pages.

#include "ulo/error.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

struct AppState;

inline constexpr const char* settings_store_name = "ulo-voice.store.json";

// Start-up: loads the stored record into the shared one, or seeds the store
// with the defaults. Never fails; logs instead, and never overwrites a stored
// value it could not read.
void hydrate_settings(AppState& state);

// Writes `settings` as the store member "settings" and saves the file. Does
// not touch the shared record.
Result<void> save_settings(AppState& state, const VoiceSettings& settings);

// Broadcasts "settings:updated" with the record.
void emit_settings_updated(AppState& state, const VoiceSettings& settings);

}  // namespace ulo::app
