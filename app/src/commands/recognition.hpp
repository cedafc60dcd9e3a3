#pragma once
// Commands of the recognition server: its key, a test round trip, and the
// retry of a dictation whose recognition failed.

#include "commands/router.hpp"

namespace ulo::app {

void register_recognition_commands(CommandRouter& router);

}  // namespace ulo::app
