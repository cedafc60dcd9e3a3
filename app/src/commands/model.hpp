#pragma once
// `model_status` and `download_model`: which recogniser model is used, whether
// it is on disk, and its one-time download; `model_catalogue`,
// `download_model_variant`, `select_model` and `delete_model`: every variant
// with its size, accuracy class and speed here, and the user's choice.

#include "commands/router.hpp"

namespace ulo::app {

void register_model_commands(CommandRouter& router);

}  // namespace ulo::app
