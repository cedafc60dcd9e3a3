/*
 * Finds the data directory, opens the settings store in it and parses the JSON kept under one key.
 */
#include "cli/stored_settings.hpp"

#include "config/paths.hpp"
#include "settings/settings_store.hpp"
#include "store/kv_store.hpp"

namespace ulo::app {

std::expected<VoiceSettings, std::string> stored_settings() {
  const auto paths = resolve_app_paths();
  if (!paths) return std::unexpected(paths.error());
  KvStoreService stores(paths->data_dir);
  const auto store = stores.open(settings_store_name);
  if (!store) return std::unexpected(store.error());
  const auto stored = (*store)->get("settings");
  // Only a missing entry gives the defaults; one that does not parse is an error.
  if (!stored) return default_settings();
  auto settings = settings_from_json(*stored);
  if (!settings) return std::unexpected(std::string(settings_store_name) + ": " + settings.error());
  return settings;
}

}  // namespace ulo::app
