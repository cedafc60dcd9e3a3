/*
 * Moves the settings between the shared slot and one member of the key-value store. At start-up a
 * stored record replaces the slot's content, while an absent one is written from the slot. Saving
 * and announcing are separate calls, so a caller that changes the settings has to make both and
 * update the slot itself.
 */
#include "settings/settings_store.hpp"

#include "events/event_bus.hpp"
#include "state/settings_slot.hpp"
#include "store/kv_store.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

Result<std::shared_ptr<KvStore>> open_settings_store(KvStoreService& stores) {
  auto store = stores.open(settings_store_name);
  if (!store) return fail(ErrorKind::settings, "could not open settings store: " + store.error());
  return *store;
}

Result<void> load_or_seed(KvStoreService& stores, SettingsSlot& settings) {
  auto store = open_settings_store(stores);
  if (!store) return std::unexpected(store.error());
  const auto stored = (*store)->get("settings");
  // Only an absent member leads to seeding. One that is present but cannot be decoded takes the
  // error path below, so it is not overwritten.
  if (!stored) {
    if (auto saved = save_settings(stores, settings.get()); !saved) return saved;
    log::info(log_targets::settings, "seeded default settings on disk");
    return {};
  }
  auto decoded = settings_from_json(*stored);
  if (!decoded) return fail(ErrorKind::settings, "could not read stored settings: " + decoded.error());
  // Reached only with a fully decoded record; on any earlier error the slot keeps the values it
  // had.
  settings.replace(std::move(*decoded));
  log::info(log_targets::settings, "loaded settings from disk");
  return {};
}

}  // namespace

void hydrate_settings(KvStoreService& stores, SettingsSlot& settings) {
  if (auto loaded = load_or_seed(stores, settings); !loaded) {
    log::error(log_targets::settings, "failed to hydrate settings — continuing with defaults",
               {{"error", loaded.error().message()}});
  }
}

Result<void> save_settings(KvStoreService& stores, const VoiceSettings& settings) {
  auto store = open_settings_store(stores);
  if (!store) return std::unexpected(store.error());
  if (auto saved = (*store)->put("settings", to_json(settings)); !saved) {
    // A record that cannot be encoded keeps its own kind: the file is fine.
    if (saved.error().kind() == ErrorKind::json) return saved;
    return fail(ErrorKind::settings, "could not save settings store: " + saved.error().detail());
  }
  return {};
}

void emit_settings_updated(EventBus& events, const VoiceSettings& settings) {
  events.emit("settings:updated", to_json(settings));
}

}  // namespace ulo::app

