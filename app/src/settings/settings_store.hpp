#pragma once
// The settings record on disk (member "settings" of the store file) and its
// announcement to the pages.

#include "ulo/error.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

class EventBus;
class KvStoreService;
class SettingsSlot;

inline constexpr const char* settings_store_name = "ulo-voice.store.json";

// What changing the settings takes: the shared record, the store it is saved
// in and the bus that announces it.
struct SettingsServices {
  SettingsSlot& slot;
  KvStoreService& stores;
  EventBus& events;
};

// Start-up: loads the stored record into the shared one, or seeds the store
// with the defaults. Never fails; logs instead, and never overwrites a stored
// value it could not read.
void hydrate_settings(KvStoreService& stores, SettingsSlot& settings);

// Writes `settings` as the store member "settings" and saves the file. Does
// not touch the shared record.
Result<void> save_settings(KvStoreService& stores, const VoiceSettings& settings);

// Broadcasts "settings:updated" with the record.
void emit_settings_updated(EventBus& events, const VoiceSettings& settings);

}  // namespace ulo::app
