#include "commands/model.hpp"

#include <fmt/format.h>

#include "config/paths.hpp"
#include "events/event_bus.hpp"
#include "runtime/runtime.hpp"
#include "services/model_download.hpp"
#include "services/model_files.hpp"
#include "services/model_in_use.hpp"
#include "services/model_speed.hpp"
#include "services/recogniser_slot.hpp"
#include "settings/settings_store.hpp"
#include "state/settings_slot.hpp"
#include "ulo/asr/model_catalogue.hpp"

namespace ulo::app {
namespace {

namespace fs = std::filesystem;

ModelInUse in_use(const ModelContext& context) {
  const auto chosen = context.settings.slot.read([](const VoiceSettings& settings) { return settings.selected_model; });
  return model_in_use(model_facts(context.paths.models_dir(), chosen, context.model_speed, context.recogniser));
}

Result<const asr::ModelVariant*> variant_named(const std::string& id) {
  const auto* variant = asr::find_variant(id);
  if (variant == nullptr) return fail(ErrorKind::settings, fmt::format("unknown model variant `{}`", id));
  return variant;
}

void start_speed_measurement(const ModelContext& context) {
  context.model_speed.ensure_measured(
      [&events = context.settings.events] { events.emit("model:speed:measured", Json::object()); });
}

Json catalogue(const ModelContext& context) {
  start_speed_measurement(context);
  const auto models_dir = context.paths.models_dir();
  const auto* shown = in_use(context).shown;
  const auto* recommended = context.model_speed.recommended();
  auto entries = Json::array();
  for (const auto* variant : asr::kCatalogue) {
    const auto estimate = context.model_speed.estimate_ms(variant->id);
    entries.push_back(Json{{"id", variant->id},
                           {"fileName", variant->file_name},
                           {"bytes", variant->assumed_size},
                           {"downloaded", asr::is_model_present(models_dir / variant->file_name)},
                           {"selected", variant == shown},
                           {"recommended", variant == recommended},
                           {"estimatedMs", estimate ? Json(*estimate) : Json(nullptr)},
                           {"accuracy", asr::accuracy_name(variant->accuracy)}});
  }
  return entries;
}

// Stores the choice in the settings file and tells the pages.
Result<void> remember_choice(const ModelContext& context, std::string_view id) {
  const auto settings = context.settings.slot.update([id](VoiceSettings& current) {
    current.selected_model = std::string(id);
    return current;
  });
  if (auto saved = save_settings(context.settings.stores, settings); !saved) return std::unexpected(saved.error());
  emit_settings_updated(context.settings.events, settings);
  return {};
}

Result<Json> select_model(const Args& args, const ModelContext& context) {
  const auto variant = variant_named(args.get<std::string>("id"));
  if (!variant) return std::unexpected(variant.error());
  const auto models_dir = context.paths.models_dir();
  const auto& selected = *model_in_use({.chosen = (*variant)->id, .present = present_variants(models_dir)}).selected;
  const auto file = models_dir / selected.file_name;
  if (!asr::is_model_present(file)) {
    return fail(ErrorKind::settings, fmt::format("model `{}` is not downloaded", (*variant)->id));
  }
  const auto engine = context.recogniser.get();
  if (!engine || engine->model_path() != file) {
    auto loaded = WhisperEngine::load(file, recognition_backend(context.settings.slot.get()));
    if (!loaded) {
      set_aside_unloadable(file, loaded.error());
      return std::unexpected(loaded.error());
    }
    loaded->warm_up();
    context.recogniser.replace(std::move(*loaded));
  }
  if (auto remembered = remember_choice(context, (*variant)->id); !remembered) {
    return std::unexpected(remembered.error());
  }
  return model_status(models_dir, selected);
}

Result<Json> delete_model(const Args& args, const ModelContext& context) {
  const auto variant = variant_named(args.get<std::string>("id"));
  if (!variant) return std::unexpected(variant.error());
  const auto file = context.paths.models_dir() / (*variant)->file_name;
  if (const auto engine = context.recogniser.get(); engine && engine->model_path() == file) {
    return fail(Refusal::model_in_use,
                "Ce modèle est en cours d'utilisation : choisissez-en un autre avant de le supprimer.");
  }
  if (auto deleted = delete_model_files(file); !deleted) return std::unexpected(deleted.error());
  return catalogue(context);
}

ModelDownload download_for(const ModelContext& context, std::string variant) {
  return {context.paths.models_dir(),
          model_base_url(),
          context.recogniser,
          [&events = context.settings.events](const std::string& name, const Json& payload) {
            events.emit(name, payload);
          },
          context.quitting,
          std::move(variant),
          std::string(in_use(context).selected->id),
          recognition_backend(context.settings.slot.get())};
}

}  // namespace

void register_model_commands(CommandRouter& router, ModelContext context) {
  router.add("model_status", {}, [context](const Args&) -> Result<Json> {
    return model_status(context.paths.models_dir(), *in_use(context).shown);
  });
  // Asynchronous: a second call waits for the download lock without a thread.
  router.add_async("download_model", {}, [context](const Args&, CommandRouter::Reply reply) {
    download_model(download_for(context, {}), context.runtime, std::move(reply));
  });
  router.add("model_catalogue", {}, [context](const Args&) -> Result<Json> { return catalogue(context); });
  // Downloads the variant, loads it and makes it the user's choice.
  router.add_async("download_model_variant", {arg::text("id")},
                   [context](const Args& args, CommandRouter::Reply reply) {
                     const auto& id = args.get<std::string>("id");
                     if (auto variant = variant_named(id); !variant) return reply(std::unexpected(variant.error()));
                     download_model(download_for(context, id), context.runtime,
                                    [context, id, reply = std::move(reply)](Result<Json> status) {
                                      if (status) {
                                        if (auto kept = remember_choice(context, id); !kept) {
                                          return reply(std::unexpected(kept.error()));
                                        }
                                      }
                                      reply(std::move(status));
                                    });
                   });
  router.add("select_model", {arg::text("id")}, with(context, select_model));
  // Where the loaded model runs, for the model card; null without one.
  router.add("recogniser_device", {}, [&recogniser = context.recogniser](const Args&) -> Result<Json> {
    const auto engine = recogniser.get();
    if (!engine) return Json(nullptr);
    return Json{{"backend", engine->backend_name()}, {"device", engine->device()}};
  });
  router.add("delete_model", {arg::text("id")}, with(context, delete_model));
}

}  // namespace ulo::app
