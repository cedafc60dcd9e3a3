#pragma once
// `model_status` and `download_model`: which recogniser model is used, whether
// it is on disk, and its one-time download; `model_catalogue`,
// `download_model_variant`, `select_model` and `delete_model`: every variant
// with its size, accuracy class and speed here, and the user's choice.

#include <stop_token>

#include "commands/router.hpp"
#include "settings/settings_store.hpp"

namespace ulo::app {

struct AppPaths;
class ModelSpeed;
class RecogniserSlot;
class Runtime;

struct ModelContext {
  const AppPaths& paths;
  // The user's choice of variant is a setting.
  SettingsServices settings;
  RecogniserSlot& recogniser;
  ModelSpeed& model_speed;
  Runtime& runtime;
  // Requested at shut-down: a download under way ends early.
  std::stop_token quitting;
};

void register_model_commands(CommandRouter& router, ModelContext context);

}  // namespace ulo::app
