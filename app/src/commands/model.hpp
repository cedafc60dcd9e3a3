#pragma once
// `model_status` and `download_model`: which recogniser model is used, whether
// it is on disk, and its one-time download.

#include "commands/router.hpp"

namespace ulo::app {

void register_model_commands(CommandRouter& router);

}  // namespace ulo::app
