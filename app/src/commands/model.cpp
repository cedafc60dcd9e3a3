/*
 * Lets the pages list, download, choose and delete recogniser models. An empty choice in the
 * settings means the user has not picked one; `effective_choice` then falls back on the speed
 * recommendation, and `asr::selected_variant` turns the outcome into a catalogue entry. Selecting
 * loads the engine first and saves the choice last; downloading a named variant saves it once the
 * download has reported success. Download callbacks hold the application state by reference, so it
 * must outlive them.
 */
#include "commands/model.hpp"

#include <fmt/format.h>

#include "services/model_download.hpp"
#include "services/model_files.hpp"
#include "settings/settings_store.hpp"
#include "startup/app_state.hpp"
#include "ulo/asr/model_catalogue.hpp"

namespace ulo::app {
namespace {

namespace fs = std::filesystem;

// The user's choice, else the measured recommendation, else none (the turbo rule).
std::string effective_choice(const AppState& state) {
  auto chosen = state.settings.read([](const VoiceSettings& settings) { return settings.selected_model; });
  if (chosen.empty()) {
    // Without a recommendation the empty string is returned as it is, and `asr::selected_variant`
    // has to settle it.
    if (const auto* recommended = state.model_speed.recommended()) chosen = recommended->id;
  }
  return chosen;
}

// On success the pointer is never null, which is why callers use it without a second check.
Result<const asr::ModelVariant*> variant_named(const std::string& id) {
  const auto* variant = asr::find_variant(id);
  if (variant == nullptr) return fail(ErrorKind::settings, fmt::format("unknown model variant `{}`", id));
  return variant;
}

// The callback keeps `state` by reference, so the state must outlive the measurement. The event
// carries an empty object: the figures themselves are read through `model_catalogue`.
void start_speed_measurement(AppState& state) {
  state.model_speed.ensure_measured([&state] { state.events.emit("model:speed:measured", Json::object()); });
}

// Builds one entry per variant, in catalogue order. Listing also asks for the speed measurement,
// so `estimatedMs` can be null in one reply and filled in a later one.
Json catalogue(AppState& state) {
  start_speed_measurement(state);
  const auto models_dir = state.paths.models_dir();
  // Has to stay a reference: entries are marked by comparing addresses, and a copy would match
  // none of them. A null `recommended` likewise marks no entry.
  const auto& selected = asr::selected_variant(models_dir, effective_choice(state));
  const auto* recommended = state.model_speed.recommended();
  auto entries = Json::array();
  for (const auto* variant : asr::kCatalogue) {
    const auto estimate = state.model_speed.estimate_ms(variant->id);
    entries.push_back(Json{{"id", variant->id},
                           {"fileName", variant->file_name},
                           {"bytes", variant->assumed_size},
                           {"downloaded", asr::is_model_present(models_dir / variant->file_name)},
                           {"selected", variant == &selected},
                           {"recommended", variant == recommended},
                           {"estimatedMs", estimate ? Json(*estimate) : Json(nullptr)},
                           {"accuracy", asr::accuracy_name(variant->accuracy)}});
  }
  return entries;
}

// Stores the choice in the settings file and tells the pages.
Result<void> remember_choice(AppState& state, std::string_view id) {
  // The closure changes the current settings and returns a copy, and that same copy is what gets
  // saved and announced. The pages are told only after the file has been written.
  const auto settings = state.settings.update([id](VoiceSettings& current) {
    current.selected_model = std::string(id);
    return current;
  });
  if (auto saved = save_settings(state, settings); !saved) return std::unexpected(saved.error());
  emit_settings_updated(state, settings);
  return {};
}

// Steps run from the most likely to fail to the lasting ones: name, file on disk, engine load,
// swap, saved choice. A failure up to the load leaves the running engine and the saved choice as
// they were.
Result<Json> select_model(const Args& args, AppState& state) {
  const auto variant = variant_named(args.get<std::string>("id"));
  if (!variant) return std::unexpected(variant.error());
  const auto models_dir = state.paths.models_dir();
  const auto& selected = asr::selected_variant(models_dir, (*variant)->id);
  const auto file = models_dir / selected.file_name;
  if (!asr::is_model_present(file)) {
    return fail(ErrorKind::settings, fmt::format("model `{}` is not downloaded", (*variant)->id));
  }
  const auto engine = state.recogniser.get();
  // An engine already running this very file is kept. Picking the variant that was in use by
  // default therefore only writes the setting, without loading the model again.
  if (!engine || engine->model_path() != file) {
    auto loaded = WhisperEngine::load(file, recognition_backend(state.settings.get()));
    if (!loaded) {
      set_aside_unloadable(file, loaded.error());
      return std::unexpected(loaded.error());
    }
    // Warming up before the swap means the slot keeps handing out the earlier engine until the new
    // one is ready.
    loaded->warm_up();
    state.recogniser.replace(std::move(*loaded));
  }
  if (auto remembered = remember_choice(state, (*variant)->id); !remembered) {
    return std::unexpected(remembered.error());
  }
  return model_status(models_dir, (*variant)->id);
}

Result<Json> delete_model(const Args& args, AppState& state) {
  const auto variant = variant_named(args.get<std::string>("id"));
  if (!variant) return std::unexpected(variant.error());
  const auto file = state.paths.models_dir() / (*variant)->file_name;
  // The test is on the file the engine was loaded from, not on the saved choice: a variant that is
  // chosen but not loaded can be deleted.
  if (const auto engine = state.recogniser.get(); engine && engine->model_path() == file) {
    return fail(ErrorKind::settings, "Ce modèle est en cours d'utilisation : choisissez-en un autre avant de le supprimer.");
  }
  if (auto deleted = delete_model_files(file); !deleted) return std::unexpected(deleted.error());
  // Replies with a rebuilt catalogue, so the page gets the new `downloaded` flags without a second
  // call.
  return catalogue(state);
}

// Filled by position, so the order must follow the fields of `ModelDownload`. The choice and the
// backend are read when the command starts; settings changed during the download do not reach it.
ModelDownload download_for(AppState& state, std::string variant) {
  return {state.paths.models_dir(),
          model_base_url(),
          state.recogniser,
          [&state](const std::string& name, const Json& payload) { state.events.emit(name, payload); },
          state.quitting.get_token(),
          std::move(variant),
          effective_choice(state),
          recognition_backend(state.settings.get())};
}

}  // namespace

void register_model_commands(CommandRouter& router) {
  router.add("model_status", {}, [](const Args&, AppState& state) -> Result<Json> {
    return model_status(state.paths.models_dir(), effective_choice(state));
  });
  // Asynchronous: a second call waits for the download lock without a thread.
  router.add_async("download_model", {}, [](const Args&, AppState& state, CommandRouter::Reply reply) {
    // The empty variant means none was asked for by name; the effective choice still goes along in
    // its own field.
    download_model(download_for(state, {}), state.runtime, std::move(reply));
  });
  router.add("model_catalogue", {}, [](const Args&, AppState& state) -> Result<Json> { return catalogue(state); });
  // Downloads the variant, loads it and makes it the user's choice.
  router.add_async("download_model_variant", {arg::text("id")},
                   [](const Args& args, AppState& state, CommandRouter::Reply reply) {
                     const auto& id = args.get<std::string>("id");
                     // An unknown id is answered at once, before any download begins.
                     if (auto variant = variant_named(id); !variant) return reply(std::unexpected(variant.error()));
                     // The callback owns copies of `id` and `reply`, since the arguments are gone
                     // by the time a long download ends.
                     download_model(download_for(state, id), state.runtime,
                                    [&state, id, reply = std::move(reply)](Result<Json> status) {
                                      if (status) {
                                        // Reached only when the download succeeded. If saving the
                                        // choice fails, that error is the reply in place of the
                                        // model status.
                                        if (auto kept = remember_choice(state, id); !kept) {
                                          return reply(std::unexpected(kept.error()));
                                        }
                                      }
                                      reply(std::move(status));
                                    });
                   });
  router.add("select_model", {arg::text("id")}, select_model);
  // Where the loaded model runs, for the model card; null without one.
  router.add("recogniser_device", {}, [](const Args&, AppState& state) -> Result<Json> {
    const auto engine = state.recogniser.get();
    if (!engine) return Json(nullptr);
    return Json{{"backend", engine->backend_name()}, {"device", engine->device()}};
  });
  router.add("delete_model", {arg::text("id")}, delete_model);
}

}  // namespace ulo::app
