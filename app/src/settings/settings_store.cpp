#include "settings/settings_store.hpp"

#include "startup/app_state.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view target = "ulo_voice::settings";

Result<std::shared_ptr<KvStore>> open_settings_store(AppState& state) {
  auto store = state.stores.open(settings_store_name);
  if (!store) return fail(ErrorKind::settings, "could not open settings store: " + store.error());
  return *store;
}

Result<void> load_or_seed(AppState& state) {
  auto store = open_settings_store(state);
  if (!store) return std::unexpected(store.error());
  const auto stored = (*store)->get("settings");
  if (!stored) {
    if (auto saved = save_settings(state, state.settings.get()); !saved) return saved;
    log::info(target, "seeded default settings on disk");
    return {};
  }
  auto decoded = settings_from_json(*stored);
  if (!decoded) return fail(ErrorKind::settings, "could not read stored settings: " + decoded.error());
  state.settings.replace(std::move(*decoded));
  log::info(target, "loaded settings from disk");
  return {};
}

}  // namespace

void hydrate_settings(AppState& state) {
  if (auto loaded = load_or_seed(state); !loaded) {
    log::error(target, "failed to hydrate settings — continuing with defaults", {{"error", loaded.error().message()}});
  }
}

Result<void> save_settings(AppState& state, const VoiceSettings& settings) {
  auto store = open_settings_store(state);
  if (!store) return std::unexpected(store.error());
  if (auto saved = (*store)->put("settings", to_json(settings)); !saved) {
    // A record that cannot be encoded keeps its own kind: the file is fine.
    if (saved.error().kind() == ErrorKind::json) return saved;
    return fail(ErrorKind::settings, "could not save settings store: " + saved.error().detail());
  }
  return {};
}

void emit_settings_updated(AppState& state, const VoiceSettings& settings) {
  state.events.emit("settings:updated", to_json(settings));
}

}  // namespace ulo::app

